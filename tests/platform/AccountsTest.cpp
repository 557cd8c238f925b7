#include "Accounts.h"
#include "TestChild.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

/** Writes bytes to a new file at path and puts it over the system's file target (a bind mount). */
bool PutOver(const QString& path, const QByteArray& bytes, const char* target)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    return ::mount(QFile::encodeName(path).constData(), target, nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

// The system's own account database, as the local files give it: every entry of a GID counts,
// not only the first one getgrgid gives, and every user's primary group.
TEST(SystemAccounts, PrivateGroupIsOneNoEntryOfItsGidSharesWithAnother)
{
    if (!InTestChild()) {
        if (!RunTestInChildWithOwnMounts()) GTEST_SKIP() << "this system does not let the test mount files of its own (uid " << ::geteuid() << ")";
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 4242: alone; 4343: a second entry of the GID (groupadd -o) names another user; 4444: another
    // user's primary group.
    ASSERT_TRUE(PutOver(dir.filePath(QStringLiteral("passwd")),
                        "root:x:0:0:root:/root:/bin/sh\n"
                        "mt-alone:x:4242:4242::/nonexistent:/usr/sbin/nologin\n"
                        "mt-aliased:x:4343:4343::/nonexistent:/usr/sbin/nologin\n"
                        "mt-primary:x:4444:4444::/nonexistent:/usr/sbin/nologin\n"
                        "mt-other:x:4545:4444::/nonexistent:/usr/sbin/nologin\n",
                        "/etc/passwd"));
    ASSERT_TRUE(PutOver(dir.filePath(QStringLiteral("group")),
                        "root:x:0:\n"
                        "mt-alone:x:4242:\n"
                        "mt-aliased:x:4343:\n"
                        "mt-primary:x:4444:\n"
                        "mt-alias:x:4343:mt-other\n",
                        "/etc/group"));
    const struct {
        const char* Name;
        gid_t Group;
        uid_t User;
        bool Private;
    } cases[] = {
        {"a group of the user's name, no other member", 4242, 4242, true},
        {"a second entry of its GID names another user", 4343, 4343, false},
        {"another user's primary group", 4444, 4444, false},
        {"another user's group", 4242, 4343, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPrivateGroupOf(c.Group, c.User), c.Private) << c.Name;
    // Named as the first entry of its GID names it.
    EXPECT_EQ(GroupName(4343), QStringLiteral("mt-aliased"));
    EXPECT_EQ(GroupName(4646), QStringLiteral("4646"));
}
