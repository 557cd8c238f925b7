#include "DocFileTestUtil.h"

#include "AtomicFile.h"
#include "TestChild.h"
#include "inistore.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <functional>

// Under a file-size limit (ulimit -f) every way the program writes a file fails as on a full
// disk: the save reports itself with its box, naming the file and the reason, or gives that
// description back to the box of its caller; the old file stays whole, and the program goes on.
TEST_F(DocFileTest, SavesBeyondTheFileSizeLimitFailAndTheProgramGoesOn)
{
    constexpr rlim_t Limit = 1024 * 1024;
    if (!InChildUnderFileSizeLimit(Limit)) return;
    // Three times the limit in text; a picture of the sheet above the limit too.
    auto doc = NewDoc();
    DocBuilder b(*doc);
    for (int i = 0; i < 3000; ++i) b.Card(i % 40 * 30, i / 40 * 8, {}, QString(1024, QLatin1Char('x')));
    doc->Modified = true;

    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const QString& path, QString* error)> save;
        const char* box;  // the box the save shows itself, else null; it, or else the error given back, names the file and the reason
    } cases[] = {
        {"document", "a.MTD", [&](const QString& p, QString*) { return doc->SaveToFile(p, false); },
         " [a.MTD] の保存に失敗しました"},
        {"export", "a.csv", [&](const QString& p, QString*) { return doc->ExportDelimited(p, QStringLiteral(",")); },
         "エクスポートに失敗しました"},
        {"image", "a.bmp", [&](const QString& p, QString* error) { return doc->SaveImage(p, error); }, nullptr},
        {"settings", "a.ini",
         [](const QString& p, QString* error) {
             TIniStore store(p);
             store.WriteString(QStringLiteral("Big"), QStringLiteral("Value"), QString(3 * Limit, QLatin1Char('x')));
             return store.UpdateFile(error);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes.clear();
        const QString path = Path(QLatin1String(c.name));
        WriteBytes(path, "old");
        QString error;
        EXPECT_FALSE(c.save(path, &error));
        const QString description = WriteFailureText(path, qt_error_string(EFBIG));
        QStringList boxes;
        if (c.box) {
            const QString own = QString::fromUtf8(c.box);
            boxes << QStringLiteral("エラー|") + own + u'\n' + description;
        } else {
            EXPECT_EQ(error, description);
        }
        EXPECT_EQ(Boxes, boxes);
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QLatin1String(c.name) + QLatin1Char('.')),
                  QStringList())
            << "temporary file left behind";
    }
    EXPECT_TRUE(doc->Modified);
    EXPECT_TRUE(doc->FileName.isEmpty());

    // The program goes on: a document within the limit saves.
    auto small = NewDoc();
    DocBuilder(*small).Card(10, 10, {}, QStringLiteral("small"));
    EXPECT_TRUE(small->SaveToFile(Path(QStringLiteral("small.MTD")), false));
}
