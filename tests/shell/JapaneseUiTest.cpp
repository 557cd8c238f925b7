// Qt's own dialogs in Japanese, and window titles that name the program once.
#include "AppEntry.h"
#include "MainShellFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/** Qt's Japanese texts for one test. */
class QtJapanese : public ::testing::Test {
protected:
    void SetUp() override { Translator = InstallQtTranslations(); }
    void TearDown() override
    {
        if (Translator) QCoreApplication::removeTranslator(Translator);
        delete Translator;
    }
    QTranslator* Translator = nullptr;
};

QStringList ButtonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* b : box->buttons()) texts << b->text();
    return texts;
}

QStringList LabelTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST_F(QtJapanese, FileDialogReadsJapanese)
{
    ASSERT_NE(Translator, nullptr);
    QFileDialog save(nullptr, u"名前を付けて保存"_s);
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.show();
    const QStringList buttons = ButtonTexts(save);
    EXPECT_TRUE(buttons.contains(u"キャンセル"_s)) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(u"保存(&S)"_s)) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(LabelTexts(save).contains(u"ファイル名(&N):"_s)) << LabelTexts(save).join(u'|').toStdString();
    EXPECT_EQ(save.windowTitle(), u"名前を付けて保存"_s);
    // The file list's type column: names that Qt's catalogue keeps under the file dialog.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), u"フォルダ"_s);
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), u"ドライブ"_s);
}

TEST_F(QtJapanese, QtsOwnBoxesAndColourDialogReadJapanese)
{
    ASSERT_NE(Translator, nullptr);
    QMessageBox box(QMessageBox::Question, u"確認"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u"キャンセル"_s);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(u"はい"_s));
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_TRUE(ButtonTexts(colours).contains(u"キャンセル"_s)) << ButtonTexts(colours).join(u'|').toStdString();
}

TEST(WindowTitles, NoDisplayNameIsAddedToEveryTitle)
{
    // The window system ends each title with the display name when one is set ("確認 —
    // Mindtessel2"); without one the display name follows the application's name.
    const QString name = QCoreApplication::applicationName();
    SetApplicationIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), u"Mindtessel2"_s);
    QCoreApplication::setApplicationName(u"probe"_s);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"probe"_s);
    QCoreApplication::setApplicationName(name);
}

TEST_F(MainShell, MainWindowTitleNamesTheProgramOnce)
{
    Start({}, u"ChildWinMaximize=1\r\n"_s);
    EXPECT_EQ(Form->windowTitle(), u"Mindtessel2"_s);
    Form->FileNewExecute();
    Settle();
    ASSERT_EQ(Form->DocWindows().size(), 1);
    ASSERT_TRUE(Form->DocWindows()[0]->parentWidget()->isMaximized());
    // A maximised document window shows its caption in the main window's title, as MDI does.
    EXPECT_EQ(Form->windowTitle(), u"Mindtessel2 - [無題]"_s);
    EXPECT_EQ(Form->windowTitle().count(u"Mindtessel2"_s), 1);
    EXPECT_EQ(Form->DocWindows()[0]->parentWidget()->windowTitle(), u"無題"_s);
}

} // namespace
