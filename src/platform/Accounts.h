#pragma once
// Users and groups as the system's account database knows them, and the one rule of who, besides
// its owner, may write a file or a folder. Where every user has a private group (a group of the
// user's own name that no one else is in), the usual umask 002 leaves the user's files writable
// by that group: such writing is the user's own. Writing by any other group is other users'.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

/** A user as the account database knows it. */
struct TUserEntry {
    QString Name;
    gid_t Group = 0; // the primary group
};

/** A group as the account database knows it. */
struct TGroupEntry {
    QString Name;
    /** The users it names as its members; users whose primary group it is are not among them. */
    QList<QString> Members;
};

/**
 * The account database the checks ask. The system's unless a test puts its own in place
 * (TAccountsOverride); every call may have to ask a service on the network.
 */
struct TAccountDatabase {
    std::function<std::optional<TUserEntry>(uid_t)> User;
    /**
     * Every entry of the GID: the one the system gives for it first, then any other entry with the
     * same GID (a group added with a duplicate GID, or one from a second account source), each of
     * which makes its members members of the GID. Empty when the database has none.
     */
    std::function<QList<TGroupEntry>(gid_t)> Group;
    /** Whether some user other than user has group as their primary group. */
    std::function<bool(gid_t group, uid_t user)> PrimaryOfAnother;
};

/** The database in use: the system's, or a test's while a TAccountsOverride lives. */
const TAccountDatabase& Accounts();

/** Puts a database in the system's place for as long as it lives (tests only; not nested). */
class TAccountsOverride {
public:
    explicit TAccountsOverride(TAccountDatabase database);
    ~TAccountsOverride();
    TAccountsOverride(const TAccountsOverride&) = delete;
    TAccountsOverride& operator=(const TAccountsOverride&) = delete;

private:
    TAccountDatabase mDatabase;
};

/** The entry of the user uid; none when the database has none. */
std::optional<TUserEntry> LookUpUser(uid_t uid);
/** The name of the group gid, or its number when the database has no name for it. */
QString GroupName(gid_t gid);

/**
 * True when group is user's private group: it has the user's own name and no other member, neither
 * named in any entry of its GID nor as a primary group.
 */
bool IsPrivateGroupOf(gid_t group, uid_t user);

/** Who besides its owner may write what a status describes, whatever the sticky bit says. */
enum class EOthersWrite {
    None,  // only the owner (and the user's private group)
    Group, // the members of its group (status.st_gid), which is not the user's private group
    Others // every user
};

/**
 * Who besides the owner may write the file or folder of status, from the user user's point of
 * view: group write counts as the user's own only when the group is user's private group.
 */
EOthersWrite OthersMayWrite(const struct stat& status, uid_t user);
