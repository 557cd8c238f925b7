/*
 * Helpers for windows and dialogs: up-down range checks, filling combo boxes and grid headers from
 * delimited text, shortcut key names, live key and mouse state, version text, help page routing,
 * and resolution scaling. DpiFactor is the shared state: ScaleByDpi and ScaleImageList read it, so
 * they give unscaled results until the settings object raises it. Help goes through one path: a
 * context number is looked up in the page table by HelpPageOf, then ShowHelpContext chooses an
 * owner window and shows that page.
 */
#include "Userfunc_ui.h"

#include "HelpWindow.h"
#include "Userfunc_text.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <limits>
#include <map>

double DpiFactor = 1.0;

namespace {

/** The parts of text between separators, in order, up to the first empty one (at most maxCount). */
QStringList LeadingParts(QString text, const QString& separator, qsizetype maxCount)
{
    QStringList parts;
    while (parts.size() < maxCount) {
        // indexOf with an empty separator would return 0 each time and give an empty first part,
        // so an empty separator instead makes the whole text one part.
        const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
        const QString part = at < 0 ? text : text.left(at);
        // Stops at the first empty part, so "a|b||c" with "|" gives "a","b", and a trailing
        // separator adds nothing.
        if (part.isEmpty()) break;
        parts.append(part);
        text = at < 0 ? QString() : text.mid(at + separator.size());
    }
    return parts;
}

// Help pages by help context number; contexts without a page show the contents. 13..21 are the
// options dialog's tabs. The tool bars share 20 with the plug-in tab, but take no keyboard focus,
// so F1 only ever reaches 20 from that tab; their page is linked from the contents.
const std::map<int, QString>& HelpPages()
{
    // Built once on first use; local static initialization runs exactly once even with several
    // threads.
    static const std::map<int, QString> pages = [] {
        std::map<int, QString> map = {
            {1, QStringLiteral("index.html")},     {5, QStringLiteral("file.html")},
            {6, QStringLiteral("edit.html")},      {7, QStringLiteral("jump.html")},
            {8, QStringLiteral("tool.html")},      {9, QStringLiteral("view.html")},
            {10, QStringLiteral("window.html")},   {11, QStringLiteral("index.html")},
            {32, QStringLiteral("property.html")}, {33, QStringLiteral("grouplist.html")},
        };
        // Contexts 12 to 21 all lead to the options page, one entry per options dialog tab.
        for (int context = 12; context <= 21; ++context) map[context] = QStringLiteral("option.html");
        return map;
    }();
    return pages;
}

// qRgb sets alpha to 255, matching pixels after a conversion from RGB32 to ARGB32, so the key
// comparison in ScaleImageList is exact.
const QRgb kMaroon = qRgb(0x80, 0x00, 0x00); // TColor 0x000080

} // namespace

bool UpDownValueOk(const TUpDown& updown)
{
    const auto* edit = qobject_cast<const QLineEdit*>(updown.Associate.data());
    // A null QPointer, left when the associate was destroyed, also ends here.
    if (!edit) return true;
    int32_t value = 0;
    // Text that is not a number counts as Min - 1: never acceptable.
    return TryParseIniInteger(edit->text(), value) && value >= updown.Min && value <= updown.Max;
}

void SetUpDownPos(TUpDown& updown, int32_t value)
{
    // The range may be given reversed (Min above Max).
    const int32_t lo = std::min(updown.Min, updown.Max), hi = std::max(updown.Min, updown.Max);
    // std::clamp needs lo <= hi. Example: Min 10, Max 1, value 50 gives lo 1, hi 10, position 10.
    updown.Position = std::clamp(value, lo, hi);
    if (auto* edit = qobject_cast<QLineEdit*>(updown.Associate.data()))
        edit->setText(QString::asprintf("%i", updown.Position));
}

void AddDelimitedItems(QComboBox* combo, const QString& text, const QString& separator)
{
    combo->addItems(LeadingParts(text, separator, std::numeric_limits<qsizetype>::max()));
}

void SetGridHeader(QTableWidget* grid, const QString& text, const QString& separator)
{
    // At most columnCount parts are used; columns past the parts keep their current labels.
    const QStringList parts = LeadingParts(text, separator, grid->columnCount());
    for (int col = 0; col < parts.size(); ++col) {
        if (QTableWidgetItem* item = grid->horizontalHeaderItem(col))
            item->setText(parts[col]);
        else
            grid->setHorizontalHeaderItem(col, new QTableWidgetItem(parts[col]));
    }
}

void FillKeyNameList(QStringList& list)
{
    list.clear();
    // 26 letters, 10 digits, 12 function keys and 15 named keys make the 63 entries.
    for (char c = 'A'; c <= 'Z'; ++c) list.append(QString::asprintf("%c", c));
    for (char c = '0'; c <= '9'; ++c) list.append(QString::asprintf("%c", c));
    for (unsigned f = 1; f <= 12; ++f) list.append(QString::asprintf("F%u", f));
    for (const char* name : {"Del", "Ins", "BkSp", "PgUp", "PgDn", "Home", "End", "Left", "Up", "Right", "Down", "Tab",
                             "Esc", "Enter", "Space"})
        list.append(QLatin1String(name));
}

bool IsKeyDown(uint16_t key)
{
    switch (key) {
    case 0x10: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case 0x11: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case 0x12: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    case 0x01: return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case 0x02: return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case 0x04: return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    default: return false;
    }
}

QString FormatVersionText(unsigned major, unsigned minor, unsigned build, bool compact)
{
    return compact ? QString::asprintf("%u%u%u", major, minor, build)
                   : QString::asprintf("%u.%u.%u.0", major, minor, build);
}

QString GetVersionText(const QString& file, bool compact)
{
    // Files carry no version resource here; the program's own version is compiled in.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // Canonical paths let a link to the program still match the program itself.
    if (file.isEmpty() || QFileInfo(file).canonicalFilePath() != self) return QString();
    return FormatVersionText(MT_VERSION_MAJOR, MT_VERSION_MINOR, MT_VERSION_PATCH, compact);
}

bool IsSnapToDefButton() { return false; }

QString HelpPageOf(int context)
{
    const auto it = HelpPages().find(context);
    return it == HelpPages().end() ? HelpContentsPage() : it->second;
}

void ShowHelpContext(int context, QWidget* owner)
{
    if (!owner) {
        owner = QApplication::activeWindow();
        // The help window must not own itself, so its parent takes its place.
        if (owner && owner == CurrentHelpWindow()) owner = owner->parentWidget();
    }
    if (!owner) {
        // Picks the first main window in top-level order; owner may still be null after this.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(w)) {
                owner = w;
                break;
            }
        }
    }
    ShowHelpPage(HelpPageOf(context), owner);
}

void CloseHelpWindow(bool onlyIfForeground)
{
    THelpWindow* window = CurrentHelpWindow();
    if (!window || !window->isVisible()) return;
    if (onlyIfForeground && !window->isActiveWindow()) return;
    window->close();
}

int32_t ScaleByDpi(int32_t v)
{
    const double scaled = v * DpiFactor;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Clamping first keeps the double within int32_t range before the cast. Example: 15 × 1.5 =
    // 22.5 gives 22, and -15 gives -22.
    return static_cast<int32_t>(std::clamp(scaled, lo, hi)); // the cast truncates toward zero
}

void ScaleImageList(TImageList& list)
{
    // Written as a negation so a NaN factor also leaves the list untouched.
    if (!(DpiFactor > 1.0)) return;
    const int w = static_cast<int>(list.Width * DpiFactor);
    const int h = static_cast<int>(list.Height * DpiFactor);
    QList<QImage> scaled;
    scaled.reserve(list.Images.size());
    for (const QImage& image : list.Images) {
        // Drawn over maroon, so transparent source pixels join the transparency key.
        QImage small(list.Width, list.Height, QImage::Format_RGB32);
        small.fill(kMaroon);
        QImage large(w, h, QImage::Format_RGB32);
        large.fill(kMaroon);
        // A null image stays all maroon, so it comes out fully transparent at the new size.
        if (!image.isNull()) {
            QPainter(&small).drawImage(0, 0, image);
            // Fast (nearest) scaling blends no pixels, so maroon areas stay exactly maroon and
            // still match the key.
            large = small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        QImage keyed = large.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < keyed.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if (row[x] == kMaroon) row[x] = qRgba(0, 0, 0, 0);
        }
        scaled.append(keyed);
    }
    // Set only after the loop, which still needs the old size for its canvases.
    list.Width = w;
    list.Height = h;
    list.Images = scaled;
}
