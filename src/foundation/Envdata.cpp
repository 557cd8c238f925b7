/*
 * Defines the global settings object EnvData and loads it from the settings store. The constructor
 * requires IniStore to exist, then reads the fonts (also setting the application font), the
 * table-driven keys, the association lines and the file and find histories, and makes a new
 * TSpiManager for SpiDir. Helpers clamp map alpha, name each font's section and work out the
 * screen's scale against 96 dpi.
 */
#include "Envdata.h"

#include "Envdata_keys.h"
#include "inistore.h"
#include "spiunit.h"
#include "Userfunc_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

TEnvData* EnvData = nullptr;

// Values below VisibleMapAlphaMin or above 255 are pulled to the nearest bound.
std::int32_t VisibleMapAlpha(std::int32_t alpha) { return std::clamp(alpha, VisibleMapAlphaMin, std::int32_t(255)); }

// These are indexed by TFontIndex, and LoadFonts reads each font from its own section.
const std::array<QString, FontCount> FontSections = {
    QStringLiteral("Fragment"), QStringLiteral("NamePlate"), QStringLiteral("Symbol"),
    QStringLiteral("LineLabel"), QStringLiteral("DataTitle"), QStringLiteral("GroupList"),
    QStringLiteral("FragList"), QStringLiteral("FindEx"), QStringLiteral("StatusBar"),
    QStringLiteral("Dialog")};

namespace {


double ScreenDpiFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the factor is 1; a 144 dpi screen gives 1.5.
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

} // namespace

TEnvData::TEnvData(QWidget* owner) : Owner(owner)
{
    // Q_ASSERT_X checks this only in debug builds.
    Q_ASSERT_X(IniStore, "TEnvData", "the settings store must exist first");
    IsAdmin = CanWriteAssociationFolder();
    DpiFactor = ScreenDpiFactor();
    JumpIndex = 0;
    LinkMarkBitmap = MakeLinkMarkBitmap();
    RegisterFontSubstitutions();
    LoadFonts();
    // The General/FlatToolBar entry is removed from the store on every construction.
    IniStore->DeleteKey(QStringLiteral("General"), QStringLiteral("FlatToolBar"));
    LoadKeys();
    IniStore->ReadSectionLines(QStringLiteral("Associate"), &AssocList);
    LoadHistories();
    // Any manager already present is deleted before the new one is made.
    delete SpiManager;
    SpiManager = new TSpiManager(SpiDir);
    DockHost = nullptr;
    ViewsDirty = ListDirty = false;
    HasPrinter = false;
    BusyCount = 1;
}

TEnvData::~TEnvData()
{
    delete SpiManager;
    SpiManager = nullptr;
}

void TEnvData::LoadFonts()
{
    const TFont main = FontFromQFont(Owner ? Owner->font() : QApplication::font());
    // Each font is read from its section, and def is used when the section holds none.
    auto read = [this](TFontIndex i, const TFont& def) { Fonts[i] = *IniStore->ReadFont(FontSections[i], &def); };

    // work carries its changes forward, so later defaults inherit earlier ones: the name plate is
    // bold at |main size| + 2, the data title is bold at 20, and the symbol font is 20 without
    // bold.
    TFont work = main;
    work.Name = QStringLiteral("ＭＳ ゴシック");
    read(fnGroupList, work);
    read(fnFragList, work);
    read(fnFindEx, work);
    work.Name = QStringLiteral("ＭＳ Ｐゴシック");
    read(fnStatusBar, work);
    read(fnFragment, work);
    read(fnLineLabel, work);
    work.Style.Bold = true;
    work.SetSize(std::abs(main.Size()) + 2);
    read(fnNamePlate, work);
    work.SetSize(20);
    read(fnDataTitle, work);
    work.Style.Bold = false;
    read(fnSymbol, work);
    read(fnDialog, main);

    TFont& dialog = Fonts[fnDialog];
    // The cap of 10 applies only to the loaded copy in Fonts, and that copy then becomes the
    // application font.
    if (dialog.Size() > 10) dialog.SetSize(10);
    SetApplicationFont(dialog);
}

void SetApplicationFont(const TFont& font)
{
    // The face name is passed through InstalledFamily before it is used.
    QFont appFont(InstalledFamily(font.FaceName()), font.Size());
    appFont.setBold(font.Style.Bold);
    appFont.setItalic(font.Style.Italic);
    QApplication::setFont(appFont);
}

void TEnvData::LoadKeys()
{
    const TIniStore& ini = *IniStore;
    for (const TSettingKey& k : EnvDataKeys()) {
        // When DefaultFrom is set, the default is read from another field of this object, which
        // must already hold its value; keys that depend on others therefore rely on the table's
        // order.
        const std::int32_t def = k.DefaultFrom ? this->*k.DefaultFrom : k.Default;
        // The field's variant chooses the reader, and short and byte fields narrow the integer by
        // a plain cast.
        if (auto* f = std::get_if<TSettingKey::BoolRef>(&k.Field))
            (*f)(*this) = ini.ReadBool(k.Section, k.Key, def != 0);
        else if (auto* f = std::get_if<TSettingKey::IntRef>(&k.Field))
            (*f)(*this) = ini.ReadInteger(k.Section, k.Key, def);
        else if (auto* f = std::get_if<TSettingKey::ShortRef>(&k.Field))
            (*f)(*this) = static_cast<std::int16_t>(ini.ReadInteger(k.Section, k.Key, def));
        else if (auto* f = std::get_if<TSettingKey::ByteRef>(&k.Field))
            (*f)(*this) = static_cast<std::uint8_t>(ini.ReadInteger(k.Section, k.Key, def));
        else if (auto* f = std::get_if<TSettingKey::StringRef>(&k.Field))
            (*f)(*this) = ini.ReadString(k.Section, k.Key, k.DefaultText);
        // Rule, when present, runs right after its own key has been stored.
        if (k.Rule) k.Rule(*this);
    }
}

void TEnvData::LoadHistories()
{
    const QString files = QStringLiteral("FileHistory");
    // File history stops at the first empty entry. Files that no longer exist are skipped but do
    // not end the loop.
    for (int n = 0; n < FileHistoryMax; ++n) {
        const QString name = IniStore->ReadString(files, QStringLiteral("File%1").arg(n), QString());
        if (name.isEmpty()) break;
        if (QFileInfo::exists(name)) FileHistory.append(name);
    }
    const QString finds = QStringLiteral("FindHistory");
    for (int n = 0; n < FindHistoryMax; ++n) {
        const QString term = TrimAll(IniStore->ReadString(finds, QStringLiteral("Find%1").arg(n), QString()));
        if (term.isEmpty()) break;
        // Terms are trimmed, and case-insensitive duplicates are dropped so that the first
        // spelling is kept.
        if (!FindHistory.contains(term, Qt::CaseInsensitive)) FindHistory.append(term);
    }
}
