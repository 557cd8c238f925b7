// Every reader of a text file reads the same Japanese text in each form a file may come in:
// UTF-8 with and without a byte-order mark, UTF-16 in both byte orders, and code page 932 without
// a mark, as older files from Windows are written.

#include "CodePage.h"
#include "FindExScan.h"
#include "Fraglist.h"
#include "Fragment.h"
#include "Fragset.h"
#include "MessageBoxes.h"
#include "TestSettings.h"
#include "Userfunc_html.h"
#include "Userfunc_search.h"
#include "inistore.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// "ソ" and "表" end in the byte of "\" in code page 932; "～" is one of its Windows-only codes.
const QString Japanese = u"課題の表（ソ・ﾊﾝｶｸ）～①"_s;

// One way of turning text into file bytes, named so that a failing check says which form was read.
struct TEncodingCase {
    const char* Name;
    std::function<QByteArray(const QString&)> Encode;
};

// The two UTF-16 cases put a byte-order mark in front of the encoded text themselves; the CP932
// case has none.
const TEncodingCase Encodings[] = {
    {"UTF-8 without mark", [](const QString& t) { return t.toUtf8(); }},
    {"UTF-8 with mark", [](const QString& t) { return EncodeUtf8WithBom(t); }},
    {"UTF-16 LE", [](const QString& t) { return QByteArray("\xFF\xFE") + EncodeWith(t, TextEncoding::Utf16LE); }},
    {"UTF-16 BE", [](const QString& t) { return QByteArray("\xFE\xFF") + EncodeWith(t, TextEncoding::Utf16BE); }},
    {"CP932 without mark", [](const QString& t) { return EncodeWith(t, TextEncoding::CP932); }},
};

class TextDecoding : public ::testing::Test {
protected:
    // Every message box is answered OK and its text collected, so no box blocks a test. Each test
    // then requires Boxes to be empty, which means no reader complained.
    void SetUp() override
    {
        ASSERT_TRUE(Settings.Create());
        SetBoxResponder([this](TBoxKind, const QString& text, const QString&) {
            Boxes << text;
            return mrOk;
        });
    }
    // The responder is reset before the settings are destroyed, so later tests do not write into
    // this fixture's list.
    void TearDown() override
    {
        SetBoxResponder({});
        Settings.Destroy();
    }

    // Writes the bytes to a file in the test settings folder, replacing any earlier content, and
    // returns its path. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Settings.FilePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    TestSettings Settings;
    QStringList Boxes;
};

} // namespace

// Each reader is run against each of the five encodings and must return exactly the Japanese
// string. Each reader answers "(none)" when it finds nothing.
TEST_F(TextDecoding, EveryReaderReadsTheSameCharactersInEveryEncoding)
{
    using TEncode = std::function<QByteArray(const QString&)>;
    struct TReader {
        const char* Name;
        std::function<QString(const TEncode&)> Read;
    };
    // The last reader, ReadTopLine, is given a leading empty line and a row of "=" before the
    // text, and is expected to return the first line after them.
    const TReader readers[] = {
        {"settings store",
         [&](const TEncode& encode) {
             TIniStore ini(Write(u"s.ini"_s, encode(u"[Test]\r\nName="_s + Japanese + u"\r\n"_s)));
             return ini.ReadString(u"Test"_s, u"Name"_s, u"(none)"_s);
         }},
        {"document reader",
         [&](const TEncode& encode) {
             // A minimal document with one text fragment. A return value of 1 from LoadFromFile is
             // taken as a successful load.
             const QString path = Write(u"d.MTD"_s, encode(u"[Fragment]\r\n>TXT\r\nID=0\r\nTX=\""_s + Japanese + u"\"\r\n<\r\n"_s));
             TFragSet doc(nullptr);
             return doc.LoadFromFile(path, false) == 1 ? doc.Frags->Items(0)->TX : u"(none)"_s;
         }},
        {"text import",
         [&](const TEncode& encode) {
             TFragSet doc(nullptr);
             doc.ImportTextFile(Write(u"t.txt"_s, encode(Japanese + u"\r\n"_s)));
             return doc.Frags->Count() == 1 ? doc.Frags->Items(0)->TX : u"(none)"_s;
         }},
        {"search window's scanner",
         [&](const TEncode& encode) {
             const QString path = Write(u"f.MTD"_s, encode(u"[Fragment]\r\n>TXT\r\nID=0\r\nTX=\""_s + Japanese + u"\"\r\n<\r\n"_s));
             // The search is for the first two characters of the text, with an hour as its time
             // limit. Exactly one hit must come back carrying the full text.
             const TTextSearch search(u"課題"_s, false, false, false, false);
             TSearchRun run(search, std::chrono::hours(1));
             TQFragList results;
             int badDates = 0;
             ScanFile(path, run, results, nullptr, badDates);
             return results.Count() == 1 ? results.Items(0)->TX : u"(none)"_s;
         }},
        {"page title",
         [&](const TEncode& encode) {
             QStringList list;
             ReadHtmlHeadInfo(Write(u"p.html"_s, encode(u"<html><head><title>"_s + Japanese + u"</title></head>"_s)), list);
             return ListValue(list, u"title"_s);
         }},
        {"help title",
         [&](const TEncode& encode) {
             // The title is read from the .CNT file beside the given .hlp path. The .hlp file
             // itself is never written.
             Write(u"h.CNT"_s, encode(u":Base h.hlp\r\n:Title "_s + Japanese + u"\r\n"_s));
             return ReadHelpTitle(Settings.FilePath(u"h.hlp"_s));
         }},
        {"first line of a linked text file",
         [&](const TEncode& encode) { return ReadTopLine(Write(u"l.txt"_s, encode(u"\r\n====================================\r\n"_s + Japanese + u"\r\nmore\r\n"_s))); }},
    };
    for (const TReader& reader : readers) {
        for (const TEncodingCase& encoding : Encodings) {
            EXPECT_EQ(reader.Read(encoding.Encode), Japanese) << reader.Name << ", " << encoding.Name;
        }
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
}

// A settings file without a mark is read as UTF-8. Once a key is written and UpdateFile runs, the
// whole file is rewritten as UTF-8 with a mark, the new key is appended, and a blank line follows.
TEST_F(TextDecoding, ASettingsFileWithoutMarkIsWrittenBackInUtf8WithMark)
{
    // U+FFFD in a UTF-8 file is text, not the trace of a byte that did not convert.
    for (const QString& value : {Japanese, u"a\uFFFDb"_s}) {
        const QString path = Write(u"back.ini"_s, (u"[Test]\r\nName="_s + value + u"\r\n"_s).toUtf8());
        {
            // The store lives in its own block, so it is gone before the file is read back.
            TIniStore ini(path);
            EXPECT_EQ(ini.ReadString(u"Test"_s, u"Name"_s, {}), value);
            ini.WriteString(u"Test"_s, u"Other"_s, u"x"_s);
            ini.UpdateFile();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), EncodeUtf8WithBom(u"[Test]\r\nName="_s + value + u"\r\nOther=x\r\n\r\n"_s));
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
}
