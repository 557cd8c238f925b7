/*
 * Builds the fixture shared by the options dialog tests: SetUp creates the test settings and fills
 * them with known values, registers four main-window actions owned by ActionOwner, prepares the
 * global property dialog with one shortcut, routes message boxes into Boxes with an OK answer, and
 * shows a new dialog whose pickers all report Cancel. TearDown undoes these steps, dialog first.
 * Reshow and Settle let tests trigger another showing and wait for queued events.
 */
#include "OptDlgEnv.h"

#include "Envdata.h"
#include "PropDlg.h"
#include "ShortCutText.h"
#include "spiunit.h"

#include <QApplication>
#include <QCoreApplication>

void OptDlgTest::SetUp()
{
    // SetUp stops here if the settings cannot be created, so no test runs on missing data.
    ASSERT_TRUE(Settings.Create());
    TEnvData& e = *EnvData;
    e.FrgWidth = 10;
    e.FrgHeight = 3;
    e.NamWidth = 8;
    e.NamHeight = 1;
    e.ImgRatio1 = 1;
    e.ImgRatio2 = 2;
    e.NewPosition = 5;
    e.AwayPosition = 2;
    e.MoveCurosr = HNDGRB_R;
    e.NewNoGroup = false;
    e.Accept_CR = true;
    e.CR_ReturnKey = true;
    e.OK_CtrlReturn = false;
    e.CR_String = QStringLiteral("＼");
    e.DefScrWidth = 2000;
    e.DefScrHeight = 1500;
    e.MapAlpha = 200;
    e.WheelScrQty = 32;
    e.GridSize = 16;
    e.ArrangePt = 8;
    e.TrimMargin = 20;
    e.TrimFixWd = 800;
    e.TrimFixHi = 600;
    e.JpegQuality = 80;
    e.CsvFormat = QStringLiteral("GP,TP,TX,LK,CT,MT");
    e.SpiDir.clear();
    e.AssocList = {QStringLiteral("txt=\"/usr/bin/editor\"")};
    e.Background = clWhite;
    e.DefFrgBG = RGB(255, 255, 200);
    e.DefFrgFG = clBlack;
    e.FrgBorder = clGray;
    e.SelectRect = clRed;
    e.OptFind = clYellow;
    e.MapView = RGB(10, 20, 30);
    e.GFrameLineWidth = 2;
    e.GFrameMaxRnd = 30;
    e.GroupListInterLine = 25;
    e.Margin = 2;
    e.IsAdmin = true;
    // Every font starts the same, so a test sees differences only where it sets them.
    TFont font;
    font.Name = QStringLiteral("IPAGothic");
    font.SetHeight(-14);
    for (int i = 0; i < FontCount; ++i) e.Fonts[i] = font;

    ActionOwner = std::make_unique<QObject>();
    // The action's own text becomes the row caption in MainKeys, and every action is parented to
    // ActionOwner, which frees them.
    auto add = [this](const char* name, const char* category, const char16_t* caption, const char* keys) {
        auto* action = new QAction(QString::fromUtf16(caption), ActionOwner.get());
        action->setObjectName(QLatin1String(name));
        action->setShortcut(TextToKeySequence(QLatin1String(keys)));
        MainKeys.append({action, QString::fromUtf8(category), action->text(), 3, QIcon()});
    };
    add("FileNew", "ファイル", u"新規作成(&N)", "Ctrl+N");
    add("FileSave", "ファイル", u"上書き保存(&S)", "Ctrl+S");
    add("EditUndo", "編集", u"元に戻す(&U)", "Ctrl+Z");
    add("EditCopy", "編集", u"コピー(&C)", "");

    // FrgPropDlg is a global; it is created only if absent and deleted in TearDown.
    if (!FrgPropDlg) FrgPropDlg = new TFrgPropDlg;
    FrgPropDlg->FitWdAction->setShortcut(TextToKeySequence(QStringLiteral("Alt+W")));

    // Each box is recorded for later checks and answered with mrOk.
    SetBoxResponder([this](TBoxKind kind, const QString& text, const QString& caption) {
        Boxes.append({kind, text, caption});
        return mrOk;
    });

    Dlg = std::make_unique<TOptionDlg>();
    Dlg->MainKeys = MainKeys;
    // Pickers that report Cancel make a test change nothing unless it replaces them.
    Dlg->ChooseFile = [](const QString&, const QString&) { return QString(); };
    Dlg->ChooseFolder = [](const QString&, const QString&) { return QString(); };
    Dlg->ChooseColor = [](TColor) { return std::optional<TColor>(); };
    Dlg->ChooseFont = [](const TFont&, bool) { return std::optional<TFont>(); };
    Dlg->show();
    Settle();
}

void OptDlgTest::TearDown()
{
    // The dialog goes first, since its copy of MainKeys and its rows point at actions and the
    // property dialog released below.
    Dlg.reset();
    delete FrgPropDlg;
    FrgPropDlg = nullptr;
    ActionOwner.reset();
    SetBoxResponder({});
    Settings.Destroy();
}

void OptDlgTest::Reshow()
{
    Dlg->hide();
    Dlg->show();
    Settle();
}

void OptDlgTest::Settle()
{
    // Three passes also let events queued by earlier events run.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QAction* OptDlgTest::MainAction(const char* name) const
{
    // Returns nullptr when no action has that name.
    for (const TKeyAction& key : MainKeys)
        if (key.Action->objectName() == QLatin1String(name)) return key.Action;
    return nullptr;
}
