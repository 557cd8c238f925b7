#include "Accounts.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <grp.h>
#include <pwd.h>
#include <vector>

namespace {

/** Room for one entry of the account database; grown while the database asks for more. */
template <class Lookup>
bool WithBuffer(Lookup lookup)
{
    for (size_t size = 16384; size <= size_t(1) << 24; size *= 4) {
        std::vector<char> buffer(size);
        const int error = lookup(buffer);
        if (error != ERANGE) return error == 0;
    }
    return false;
}

std::optional<TUserEntry> SystemUser(uid_t uid)
{
    std::optional<TUserEntry> user;
    WithBuffer([&](std::vector<char>& buffer) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == 0 && found) user = TUserEntry{QString::fromLocal8Bit(entry.pw_name), entry.pw_gid};
        return error;
    });
    return user;
}

TGroupEntry GroupEntryOf(const struct group& entry)
{
    TGroupEntry group{QString::fromLocal8Bit(entry.gr_name), {}};
    for (char** member = entry.gr_mem; member && *member; ++member) group.Members.append(QString::fromLocal8Bit(*member));
    return group;
}

/** The walks over every user or group keep their place in the C library: one walk at a time. */
QMutex AccountWalk;

/**
 * Walks every entry of an account database (passwd or group, through its setent, getent_r and
 * endent functions) while visit returns true.
 */
template <class Entry>
void WalkEntries(void (*start)(), int (*next)(Entry*, char*, size_t, Entry**), void (*end)(),
                 const std::function<bool(const Entry&)>& visit)
{
    const QMutexLocker lock(&AccountWalk);
    start();
    std::vector<char> buffer(16384);
    for (;;) {
        Entry entry{};
        Entry* found = nullptr;
        const int error = next(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (size_t(1) << 24)) {
            // The same entry comes again with room enough.
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error != 0 || !found || !visit(entry)) break;
    }
    end();
}

QList<TGroupEntry> SystemGroup(gid_t gid)
{
    QList<TGroupEntry> entries;
    WithBuffer([&](std::vector<char>& buffer) {
        struct group entry {};
        struct group* found = nullptr;
        const int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
        if (error == 0 && found) entries.append(GroupEntryOf(entry));
        return error;
    });
    if (entries.isEmpty()) return entries;
    // Only a walk over every group finds a second entry of the GID; it meets the first one again,
    // which does no harm.
    WalkEntries<struct group>(::setgrent, ::getgrent_r, ::endgrent, [&](const struct group& entry) {
        if (entry.gr_gid == gid) entries.append(GroupEntryOf(entry));
        return true;
    });
    return entries;
}

bool SystemPrimaryOfAnother(gid_t group, uid_t user)
{
    bool shared = false;
    WalkEntries<passwd>(::setpwent, ::getpwent_r, ::endpwent, [&](const passwd& entry) {
        shared = entry.pw_gid == group && entry.pw_uid != user;
        return !shared;
    });
    return shared;
}

const TAccountDatabase SystemDatabase{SystemUser, SystemGroup, SystemPrimaryOfAnother};
const TAccountDatabase* InUse = &SystemDatabase;

/**
 * What IsPrivateGroupOf found, for each group and user: the folders on one path mostly share a
 * group, and each answer may walk every user. Forgotten whenever another database comes in.
 */
struct TPrivateGroupMemo {
    QMutex Lock;
    QHash<QPair<gid_t, uid_t>, bool> Known;
};
TPrivateGroupMemo Memo;

void UseDatabase(const TAccountDatabase* database)
{
    const QMutexLocker lock(&Memo.Lock);
    InUse = database;
    Memo.Known.clear();
}

bool LooksLikePrivateGroup(gid_t group, uid_t user)
{
    const std::optional<TUserEntry> owner = Accounts().User(user);
    const QList<TGroupEntry> entries = owner ? Accounts().Group(group) : QList<TGroupEntry>();
    if (entries.isEmpty() || entries.first().Name != owner->Name) return false;
    // Each entry of the GID makes its members members of the group, whatever its name.
    for (const TGroupEntry& entry : entries)
        for (const QString& member : entry.Members)
            if (member != owner->Name) return false;
    return !Accounts().PrimaryOfAnother(group, user);
}

} // namespace

const TAccountDatabase& Accounts() { return *InUse; }

TAccountsOverride::TAccountsOverride(TAccountDatabase database) : mDatabase(std::move(database)) { UseDatabase(&mDatabase); }

TAccountsOverride::~TAccountsOverride() { UseDatabase(&SystemDatabase); }

std::optional<TUserEntry> LookUpUser(uid_t uid) { return Accounts().User(uid); }

QString GroupName(gid_t gid)
{
    const QList<TGroupEntry> entries = Accounts().Group(gid);
    return entries.isEmpty() ? QString::number(gid) : entries.first().Name;
}

bool IsPrivateGroupOf(gid_t group, uid_t user)
{
    const QMutexLocker lock(&Memo.Lock);
    const QPair<gid_t, uid_t> key(group, user);
    const auto known = Memo.Known.constFind(key);
    if (known != Memo.Known.cend()) return *known;
    const bool answer = LooksLikePrivateGroup(group, user);
    Memo.Known.insert(key, answer);
    return answer;
}

EOthersWrite OthersMayWrite(const struct stat& status, uid_t user)
{
    if (status.st_mode & S_IWOTH) return EOthersWrite::Others;
    // The database is asked only when the group may write at all.
    if ((status.st_mode & S_IWGRP) && !IsPrivateGroupOf(status.st_gid, user)) return EOthersWrite::Group;
    return EOthersWrite::None;
}
