#include "TFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

bool IsInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseSensitive);
}

// The Windows faces settings carry are absent here: Qt is handed the installed substitute, the
// same face it would end on by itself, while the program's font keeps the settings' name.
TEST(TFontTest, AbsentWindowsFacesAreHandedToQtAsTheirInstalledSubstitute)
{
    const struct {
        QString Name;
        QString Face;
    } cases[] = {
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ ゴシック")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ Ｐゴシック")},
        {QStringLiteral("@ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ Ｐゴシック")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ 明朝")},
        {QStringLiteral("Meiryo"), QStringLiteral("Meiryo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        if (IsInstalled(c.Face)) continue;
        TFont font;
        font.Name = c.Name;
        const QFont handed = font.ToQFont();
        EXPECT_EQ(font.Name, c.Name);
        QFont asked(c.Face);
        asked.setPixelSize(handed.pixelSize());
        EXPECT_EQ(QFontInfo(handed).family(), QFontInfo(asked).family());
        if (IsInstalled(QFontInfo(asked).family())) {
            EXPECT_TRUE(IsInstalled(handed.family())) << handed.family().toStdString();
        }
    }
}

TEST(TFontTest, FacesWithoutSubstitutesAreHandedOverUnchanged)
{
    for (const QString& face : {QStringLiteral("No Such Face Anywhere"), QStringLiteral("DejaVu Sans")}) {
        TFont font;
        font.Name = face;
        EXPECT_EQ(font.ToQFont().family(), face);
        EXPECT_EQ(InstalledFamily(face), face);
    }
}

} // namespace
