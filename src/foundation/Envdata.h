#pragma once

#include "RefreshFlag.h"
#include "TBitmap.h"
#include "Userfunc_ui.h"
#include "TColor.h"
#include "TFont.h"

#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QToolBar;
class QWidget;

/** Indexes of TEnvData::Fonts, in field order; each font lives in the settings section of its name. */
enum TFontIndex {
    fnFragment,
    fnNamePlate,
    fnSymbol,
    fnLineLabel,
    fnDataTitle,
    fnGroupList,
    fnFragList,
    fnFindEx,
    fnStatusBar,
    fnDialog,
    FontCount
};

/** The settings section of each font, indexed by TFontIndex. */
extern const std::array<QString, FontCount> FontSections;

/** Screen cursor numbers of the custom cursors. */
enum TCursorId : std::int16_t {
    HNDGRB_L = 5,   // grabbing hand, left
    HNDGRB_R = 6,   // grabbing hand, right
    HNDPIC_L = 7,   // copying hand, left
    HNDPIC_R = 8,   // copying hand, right
    GROUP_TOOL = 9,
    LINE_TOOL = 10,
    PAINT_TOOL = 11,
    SPUIT_TOOL = 12 // eyedropper
};

/** How a window's border behaves for LoadFormPos/SaveFormPos (VCL's sizeable, dialog, other). */
enum class TFormBorder { Sizeable, Dialog, Other };
/**
 * Declares a window's border kind. Without a declaration a fixed-size QDialog counts as
 * dialog-bordered, a tool window or another fixed-size window as other, anything else as sizeable.
 */
void SetFormBorder(QWidget* form, TFormBorder border);
TFormBorder FormBorderOf(const QWidget* form);

/**
 * Makes a window a tool window owned by owner: it stays above the owner's windows but never
 * above other programs, and every modal dialog and message box shows above it. The one rule
 * for every window that keeps in front of the program's windows.
 */
void KeepAboveOwner(QWidget* window, QWidget* owner);
/**
 * The frame of owner's window on the screen, as the native window has it: a window shown
 * maximised at start goes on reporting the place it had before, as a widget.
 */
QRect OwnerFrame(const QWidget* owner);
/** The top left corner of OwnerFrame; the origin without an owner. */
QPoint OwnerPlace(const QWidget* owner);
/** Places dialog centred on its owner's window, held to the screens so that none of it is cut off. */
void CentreOnOwner(QWidget* dialog, const QWidget* owner);

/**
 * A remembered rectangle (left, top, width, height; any values a settings file may hold) held
 * to the given screen areas: the size at least 1 and at most that of the screen it lies on
 * most, the position so that it lies wholly on that screen (the nearest screen when it lies on
 * none). A rectangle that lies wholly on a screen comes back unchanged. Screens with an empty
 * area are passed over; without any other screen only the widget limits hold.
 */
QRect HoldToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QList<QRect>& screens);
/** The same, held to the available areas of the screens the program can show windows on. */
QRect HoldToScreens(qint64 left, qint64 top, qint64 width, qint64 height);
/**
 * A window's remembered client area (left, top, width, height as HoldToScreens takes them) held
 * so that its whole frame, the client grown by frame, lies on a screen: the title bar can always
 * be reached. The client keeps at least the least size; when the screen is too small for that and
 * the frame, the frame's top left corner stays on the screen. A client whose frame already lies
 * on a screen comes back unchanged.
 */
QRect HoldFrameToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QMargins& frame,
                         const QSize& least, const QList<QRect>& screens);
QRect HoldFrameToScreens(qint64 left, qint64 top, qint64 width, qint64 height, const QMargins& frame,
                         const QSize& least);

/**
 * The program-wide settings object: every setting of the settings file as a plain field named
 * after its key, plus the shared run-time state (busy counter, refresh flags, histories, caches).
 * Built from IniStore in one pass; written back by Save. Fields are read and written directly.
 */
class TEnvData {
public:
    /** Reads every setting from IniStore (which must exist); owner's font seeds the default fonts. */
    explicit TEnvData(QWidget* owner);
    /** Frees fonts, caches, lists and SpiManager; writes nothing. */
    ~TEnvData();
    TEnvData(const TEnvData&) = delete;
    TEnvData& operator=(const TEnvData&) = delete;

    /** Window placement in a section of its own (keys WinLeft, WinTop, WinWidth, WinHeight, WinState). */
    void LoadFormPos(const QString& section, QWidget* form, int left, int top, int width, int height);
    void SaveFormPos(const QString& section, QWidget* form);
    void LoadToolBar(const QString& section, QToolBar* toolBar);
    void SaveToolBar(const QString& section, QToolBar* toolBar);
    /** Puts the file at the top of FileHistory, removing an earlier entry of the same path. */
    void AddFileHistory(const QString& fileName);
    /** 16 lines "ColorA=RRGGBB"-style (six upper-case hex digits of the 0x00BBGGRR value). */
    void ColorsToDialog(QStringList& list) const;
    void ColorsFromDialog(const QStringList& list);
    /** The program that AssocList names for the file's extension, or empty. */
    QString GetAssociation(const QString& fileName) const;
    /**
     * Writes every setting into IniStore and then the file; false when the file was not written,
     * with the file and the reason of a failed write in error when given (TIniStore::UpdateFile).
     */
    bool Save(QString* error = nullptr);

    /** The main window; not owned. */
    QWidget* Owner = nullptr;
    /** The user may write the desktop's association folder ($XDG_DATA_HOME/applications). */
    bool IsAdmin = false;

    // Setting fields start zeroed; their defaults and load rules live in the key table.
    // Fragment: sizes of new fragments (characters / lines), image zoom, margins in pixels.
    std::int32_t FrgWidth{}, FrgHeight{}, NamWidth{}, NamHeight{};
    std::int32_t ImgRatio1{}, ImgRatio2{}, Margin{}, InterLine{}, PlateMargin{}, WicScaleOpt{};

    // Color: 0x00BBGGRR, system colours with the high bit set, clNone for none.
    TColor DefFrgFG{}, DefFrgBG{}, FrgBorder{};
    TColor SelFrgFG{}, SelFrgBG{};
    TColor NamFrgFG{}, NamFrgBG{}, SymbolFG{};
    TColor LineLabel{}, DataTitle{}, Background{}, SelectRect{};
    TColor GroupListFG{}, GroupListBG{}, GroupListOFF{};
    TColor FindExListFG{}, FindExListBG{};
    TColor AreaFrame{}, MapView{};
    /** Colours of section Color; the switches of the same names are in ViewInfo. */
    TColor GroupFrame{}, GroupLine{}, FragLine{}, DivLine{};
    TColor BrushTool{}, PosGrid{}, OptFind{};

    /** CustomColors ColorA..ColorP of the colour dialog. */
    std::array<TColor, 16> CustomColors{};

    /** The ten fonts, indexed by TFontIndex. */
    std::array<TFont, FontCount> Fonts;

    /** Key ListInterLine of GroupList, FragList and FindEx: extra line spacing in pixels. */
    std::int32_t GroupListInterLine{}, FragListInterLine{}, FindExInterLine{};
    std::int32_t GFrameLineWidth{}, GFrameMaxRnd{}, NewPosition{};

    bool NewNoGroup{};
    /** Cursor while fragments move: 0 the arrow, HNDGRB_L or HNDGRB_R. */
    std::int16_t MoveCurosr{};

    /** Display switches of section ViewInfo. */
    struct TViewInfo {
        bool GroupFrame{}, GroupLine{}, FragLine{}, NamePlate{};
        bool LinkMark{}, DivLine{}, PosGrid{};
    } ViewInfo;

    /** Docking side of the group list: 1 top, 2 bottom, 3 left, 4 right. */
    std::uint8_t Align{};

    std::int32_t CurGLineType{}, CurFLineType{}, CurGLineWidth{}, CurFLineWidth{};
    std::int32_t CurGArrowType{}, CurFArrowType{}, CurGArrowSize{}, CurFArrowSize{};

    bool CurTxOpposite{}, GLineRightAngle{}, AutoExpand{}, InputWordWrap{};
    bool IME_On{}, Accept_CR{}, CR_ReturnKey{}, OK_CtrlReturn{};

    /** Stands for a line break in fragment text; never empty after loading. */
    QString CR_String;
    bool LinkIsIcon{}, LinkRelPath{};

    QString HomeWindow;
    bool HomWinMaximize{};
    QString LastFile;
    bool OpenLastFile{}, ChildWinMaximize{}, HideTitleMenu{}, RestoreScrPos{};
    bool ActivateDistWin{};

    /** Sheet size of a new document, pixels. */
    std::int32_t DefScrWidth{}, DefScrHeight{};
    bool SpreadShuffle{}, SpreadAlign{};
    std::int32_t StretchMode{};
    bool StretchGrp0{};
    std::int32_t AwayPosition{}, ArrangePt{};

    bool AlwaysShowNp{}, NoNpHideGfrm{}, OnlyNpHideGfrm{}, PlateOnGFrame{};
    std::int32_t PlateAlign{}, PlateShape{};
    bool MapViewSelRect{}, FitMapView{};
    /** Opacity of the overview map window; the low 8 bits are used. */
    std::int32_t MapAlpha{};

    bool CopyCLine{}, ClipPosSort{}, DropImgFile{}, NewDropPos{}, ImageIsBack{};
    bool ShowDstGrp{}, FrameAllSelect{}, ChgGrpModeCtrl{}, RDragScroll{};
    bool SelJumpFrg{}, PrintMonochrome{};
    std::int32_t FixPrnLWidth{};
    bool PrintTime{}, PrintBackGr{}, PrintScrSize{}, HideBlkGrpItem{};

    /** Placement grid in pixels; above 3 after loading. */
    std::int32_t GridSize{};
    bool SnapGrid{}, TrimMovTop{}, TrimScrSize{}, TrimFixSize{}, TrimSaveAs{};
    std::int32_t TrimMargin{}, TrimFixWd{}, TrimFixHi{};
    bool NewBlankDblClick{};

    QString CsvFormat;
    bool ExportUTF8{};
    /** The current search query and the flags derived from the search mode (not saved). */
    QString SearchText;
    std::int32_t FindMode{};
    bool SearchAll = false, SearchNegate = false, SearchRegex = false, SearchCase = false, SearchHitsTop = false;

    std::int32_t ImgFilterIdx{}, JpegQuality{}, WheelScrQty{};
    bool WheelShiftHorz{}, IndFixRatio{};

    /** Re-entrancy guard: views and timers do nothing while above 0; 1 until the main window first shows. */
    std::int32_t BusyCount = 1;
    /** Refresh requests for the main window's timer: all views, or only the fragment list. */
    TRefreshFlag ViewsDirty = false;
    bool ListDirty = false;

    /** Raw lines of section Associate: extension "=" program. */
    QStringList AssocList;
    /** Jump history entries (not saved) and the current position in it. */
    QStringList JumpList;
    std::int32_t JumpIndex = 0;
    /** Search terms (at most 40 loaded and saved) and recent files, newest first (20 saved). */
    QStringList FindHistory, FileHistory;

    /** At least one printer is installed; false until the shell's printer question is answered. */
    bool HasPrinter = false;
    /** The 16 x 16 mark drawn on fragments that carry a link. */
    TBitmap LinkMarkBitmap;
    /** Icons of link targets by extension, and by path for targets that carry their own icon. */
    QHash<QString, QIcon> ExtIconCache, PathIconCache;

    /** Folder of the image plug-ins (empty: none). */
    QString SpiDir;
    bool UseSpiFirst = false;
    /** The panel that hosts the docked group list; not owned, null at start. */
    QWidget* DockHost = nullptr;
    /** Sort direction factor of the fragment list, 1 or -1. */
    std::int32_t SortDirec{};

private:
    void LoadFonts();
    void LoadKeys();
    void LoadHistories();
};

/** The lowest MapAlpha that leaves the overview map visible. */
inline constexpr std::int32_t VisibleMapAlphaMin = 32;
/** MapAlpha kept within VisibleMapAlphaMin..255: outside it the map would be (nearly) invisible. */
std::int32_t VisibleMapAlpha(std::int32_t alpha);

/**
 * The largest sheet width and height, and the farthest a fragment may lie from the origin: drawing
 * adds margins, zoom, scroll positions and pen widths to them in 32-bit arithmetic.
 */
inline constexpr std::int32_t MaxSheetCoord = 1'000'000;

/** The one settings object; created by the main window after IniStore, freed before it. */
extern TEnvData* EnvData;
// DpiFactor (screen pixels per inch / 96) is declared with the UI helpers.
/** The custom cursor numbers in their registration order. */
extern const std::array<std::int16_t, 8> CursorIds;

/** The cursor registered under a number: the custom cursors 5..12 (drawn at first use), else the arrow. */
QCursor ScreenCursor(int id);
/** The link mark: 16 x 16 pixels. */
TBitmap MakeLinkMarkBitmap();
/** True when the desktop association folder ($XDG_DATA_HOME/applications) exists writable or can be made. */
bool CanWriteAssociationFolder();
/** The application's default font (dialogs and message boxes) from a font of the settings. */
void SetApplicationFont(const TFont& font);
/** TFont of a Qt font (face, size in points, bold, italic). */
TFont FontFromQFont(const QFont& font);
