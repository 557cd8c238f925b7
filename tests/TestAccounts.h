#pragma once
// An account database of a test's own, put in the system's place: which groups are a user's
// private group must not depend on the machine the tests run on.

#include "Accounts.h"

#include <QString>
#include <QStringList>

#include <unistd.h>

/** The name of the test's user (this process's) in a fake database. */
inline const QString FakeUserName = QStringLiteral("mt-me");

/** A group named as the user, with no other member: the user's private group. */
inline TGroupEntry PrivateGroup() { return {FakeUserName, {}}; }
/** A group the user shares with another user. */
inline TGroupEntry SharedGroup() { return {QStringLiteral("mt-staff"), {FakeUserName, QStringLiteral("mt-other")}}; }

/** A second entry of a group's GID (as groupadd -o makes it) that names another user. */
inline TGroupEntry SecondEntryWithAnotherMember() { return {QStringLiteral("mt-alias"), {QStringLiteral("mt-other")}}; }

/**
 * The test's user as FakeUserName, every other user as "mt-other"; the entries of each GID as
 * group(gid) gives them, and the primary group of another user where primaryOfAnother(gid) says so.
 */
inline TAccountDatabase FakeAccounts(std::function<QList<TGroupEntry>(gid_t)> group,
                                     std::function<bool(gid_t)> primaryOfAnother = [](gid_t) { return false; })
{
    return {[](uid_t uid) {
                return uid == ::geteuid() ? TUserEntry{FakeUserName, ::getegid()} : TUserEntry{QStringLiteral("mt-other"), gid_t(uid)};
            },
            std::move(group), [primaryOfAnother](gid_t gid, uid_t) { return primaryOfAnother(gid); }};
}
