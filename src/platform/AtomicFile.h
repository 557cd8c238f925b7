#pragma once

#include <QByteArray>
#include <QString>

/**
 * Replaces the file at path with bytes through a temporary file in the same folder that is
 * renamed into place, so a failure at any point leaves the old file as it was. A symbolic link
 * is followed: its target is replaced and the link stays. On failure returns false and, when
 * error is given, sets a description of what failed.
 */
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
