#pragma once

#include "SingleInstanceSocket.h"

#include <QFile>
#include <QString>

#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

/**
 * A new Unix-domain stream socket (with the extra socket flags) bound to the socket file at path,
 * not yet listening; -1 when it could not be made or bound.
 */
inline int BindSocketFile(const QByteArray& path, int flags = 0)
{
    const std::optional<sockaddr_un> address = LocalAddress(path);
    if (!address) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | flags, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

/**
 * Leaves a socket's name at path with nobody listening, as a crashed program does: a file-system
 * entry that is there, can be replaced by a rename, and cannot be opened for reading by any user,
 * root included (where chmod 000 would not stop root).
 */
inline bool MakeSocketFile(const QString& path)
{
    const int fd = BindSocketFile(QFile::encodeName(path));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
