/*
 * Helpers shared by the document file tests. Crlf builds expected file text. DocFileTest gives
 * each test its own temporary folder and records every message box as a caption|text string in
 * Boxes, answering it with mrOk.
 */
#pragma once

#include "DocBuilder.h"
#include "MessageBoxes.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

/** The lines as a document file holds them: each ended by CR LF. */
inline QString Crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

/** A document test with a scratch folder and the message boxes recorded instead of shown. */
class DocFileTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        Dir = std::make_unique<QTemporaryDir>();
        SetBoxResponder([this](TBoxKind, const QString& text, const QString& caption) {
            /* Boxes keeps growing across a test; tests that check it per case clear it themselves. */
            Boxes << caption + u'|' + text;
            return mrOk;
        });
    }
    void TearDown() override
    {
        /* The responder captures this, so it is removed before the fixture's members go. */
        SetBoxResponder({});
        Dir.reset();
        DocTest::TearDown();
    }

public:
    std::unique_ptr<QTemporaryDir> Dir;
    QStringList Boxes;

    QString Path(const QString& name) const { return Dir->filePath(name); }
    static std::unique_ptr<TFragSet> NewDoc() { return std::make_unique<TFragSet>(nullptr); }
    static QString FixturePath() { return QStringLiteral(MT_FIXTURES_DIR "/sample.MTD"); }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile f(path);
        /* A file that cannot be opened reads as empty bytes. */
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        /* A failed ASSERT in this void helper only returns from the helper, not from the calling
           test. */
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};
