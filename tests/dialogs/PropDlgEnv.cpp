/*
 * Sets up and tears down the fixture shared by the dialog tests. It creates an ini store in a
 * temporary directory, an environment with fonts, sizes, colours and switches pinned, a shown 400
 * x 300 sheet window in a host widget, a document on that window, and a property dialog. Its
 * helpers place cards, build requests, set the selection and read back-buffer pixels.
 */
#include "PropDlgEnv.h"

#include "Envdata.h"
#include "Fraglist.h"
#include "Grpinfs.h"
#include "SheetWindow.h"
#include "inistore.h"

#include <QCoreApplication>
#include <QFrame>

void PropDlgTest::SetUp()
{
    // IniStore and EnvData are not fixture members; they are assigned here and deleted and nulled
    // in TearDown.
    IniStore = new TIniStore(Dir.filePath(QStringLiteral("test.ini")));
    EnvData = new TEnvData(nullptr);
    TFont font;
    font.Name = QStringLiteral("IPAGothic");
    font.SetHeight(-14);
    for (TFontIndex i : {fnFragment, fnNamePlate, fnSymbol}) EnvData->Fonts[i] = font;
    EnvData->FrgWidth = 10;
    EnvData->FrgHeight = 3;
    EnvData->NamWidth = 8;
    EnvData->NamHeight = 1;
    EnvData->ImgRatio1 = 1;
    EnvData->ImgRatio2 = 2;
    EnvData->DefFrgFG = clBlack;
    EnvData->DefFrgBG = clWhite;
    EnvData->NamFrgFG = clNavy;
    EnvData->NamFrgBG = clSilver;
    EnvData->SymbolFG = clMaroon;
    EnvData->AutoExpand = true;
    EnvData->Accept_CR = false;
    EnvData->CR_ReturnKey = false;
    EnvData->OK_CtrlReturn = false;
    EnvData->CR_String = QStringLiteral("＼");
    EnvData->LinkRelPath = false;
    EnvData->NewNoGroup = false;
    EnvData->ShowDstGrp = false;
    EnvData->PlateOnGFrame = false;
    EnvData->ViewInfo.LinkMark = true;
    EnvData->NewPosition = 1;

    Host = std::make_unique<QWidget>();
    // Parented to Host, so the window is destroyed with it.
    Window = new TSheetWindow(Host.get());
    Window->setFrameShape(QFrame::NoFrame);
    Window->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Host->resize(500, 400);
    Window->setGeometry(0, 0, 400, 300);
    Window->SetColor(static_cast<TColor>(0x00FF00));
    Host->show();
    // Events from showing the host are processed before the document is attached to the window.
    Settle();
    Doc = std::make_unique<TFragSet>(Window);
    Window->HorzScrollBar.SetRange(3000);
    Window->VertScrollBar.SetRange(3000);
    Settle();
    Dlg = std::make_unique<TFrgPropDlg>();
}

void PropDlgTest::TearDown()
{
    // Dialog, then document, then the host with its window, then the environment and store they
    // were built with.
    Dlg.reset();
    Doc.reset();
    Host.reset();
    delete EnvData;
    EnvData = nullptr;
    delete IniStore;
    IniStore = nullptr;
}

void PropDlgTest::Settle()
{
    // Three passes let events posted while handling earlier events run too.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TFragment* PropDlgTest::Card(int x, int y, const QString& text, int kind, std::initializer_list<int> groups)
{
    TFragment* f = Doc->NewFragment(true);
    f->Kind = kind;
    f->TX = text;
    // Shifts the rect so its top-left is (x, y), keeping its size.
    f->Rect.Offset(x - f->Rect.Left, y - f->Rect.Top);
    // The groups start as 0 followed by -1s; the groups given overwrite slots from the first one
    // on.
    f->Groups = {0, -1, -1, -1, -1, -1};
    size_t i = 0;
    for (int g : groups) f->Groups[i++] = g;
    Doc->UpdateGroups();
    return f;
}

TPropDlgRequest PropDlgTest::NewRequest() const
{
    TPropDlgRequest r;
    r.Doc = Doc.get();
    r.NewFrag = true;
    return r;
}

TPropDlgRequest PropDlgTest::EditRequest(TFragment* target) const
{
    TPropDlgRequest r;
    r.Doc = Doc.get();
    r.TargetFrag = target;
    return r;
}

void PropDlgTest::Select(std::initializer_list<TFragment*> frags)
{
    // Every fragment is cleared first, so the selection is exactly the list given.
    for (TFragment* f : std::as_const(*Doc->Frags)) f->Selected = false;
    for (TFragment* f : frags) f->Selected = true;
    Doc->UpdateSelection(false);
}

QRgb PropDlgTest::PixelAt(int x, int y) const
{
    // The alpha byte is masked off, so results compare with plain 0xRRGGBB values.
    return Window->Buffer().pixel(x, y) & 0xFFFFFF;
}
