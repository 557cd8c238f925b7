#pragma once
// Runs the codec probe program (codecprobe/CodecProbe.cpp) from a folder of the test's choosing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/resource.h>

/** Copies the file at from to to (folders made), keeping its permissions; true when done. */
inline bool CopyInto(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

/**
 * Copies the probe program to program and starts it with args in probe, its standard error as
 * channels says (this program's by default), without a core file should it crash; false when it
 * could not. A childSetUp runs in the new process just before the probe program replaces it.
 */
inline bool StartCodecProbe(QProcess& probe, const QString& program, const QStringList& args,
                            QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                            const std::function<void()>& childSetUp = {})
{
    if (!CopyInto(QStringLiteral(MT_CODEC_PROBE), program)) {
        ADD_FAILURE() << "cannot copy the probe to " << program.toStdString();
        return false;
    }
    probe.setProcessChannelMode(channels);
    probe.setChildProcessModifier([childSetUp] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (childSetUp) childSetUp();
    });
    probe.start(program, args);
    return true;
}

/** Copies the probe program to program and runs it with args; its output lines ("" when it failed). */
inline QStringList RunCodecProbe(const QString& program, const QStringList& args,
                                 const std::function<void()>& childSetUp = {})
{
    QProcess probe;
    if (!StartCodecProbe(probe, program, args, QProcess::ForwardedErrorChannel, childSetUp)) return {};
    // Generous: a sanitizer build on a busy machine starts slowly.
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        probe.kill();
        probe.waitForFinished(10000);
        ADD_FAILURE() << "the probe did not end normally: " << probe.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

/** The probe's lines that start with prefix. */
inline QStringList ProbeLines(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix)) found << line;
    return found;
}
