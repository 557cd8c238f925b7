#pragma once
// What a write journal's attempt killed at one step leaves on disk, made without killing anything:
// the tree is copied at that moment, and the test goes on from the copy.

#include "WriteJournal.h"

#include "ScratchFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

/**
 * A hook that copies the tree at root into crashed at the chosen step of the first write of file,
 * as a process killed there leaves it; nothing when crashed is there already. At Copying the
 * temporary copy, what that step made beside the file (new, or rewritten where a kill had left
 * one), is cut to half in the copy: a kill in the middle of copying.
 */
inline TWriteStepHook CrashAt(TWriteStep step, const QString& file, const QString& root, const QString& crashed)
{
    const auto before = std::make_shared<const std::map<std::string, std::string>>(TreeContent(root));
    return [=](TWriteStep at, const QString& target) {
        const QFileInfo info(target);
        if (at != step || info.absoluteFilePath() != QFileInfo(file).absoluteFilePath() || QFileInfo::exists(crashed)) return;
        ASSERT_TRUE(CopyTree(root, crashed));
        if (step != TWriteStep::Copying) return;
        int cut = 0;
        for (const QString& name : Entries(info.absolutePath())) {
            const QString relative = QDir(root).relativeFilePath(info.absolutePath() + QLatin1Char('/') + name);
            const QString copy = crashed + QLatin1Char('/') + relative;
            const QByteArray whole = ReadAll(copy);
            const auto was = before->find(relative.toStdString());
            if (!name.startsWith(info.fileName() + QLatin1Char('.')) || (was != before->end() && was->second == whole.toStdString())) continue;
            ASSERT_TRUE(WriteAll(copy, whole.left(whole.size() / 2)));
            ++cut;
        }
        ASSERT_EQ(cut, 1) << "no temporary copy beside " << target.toStdString();
    };
}
