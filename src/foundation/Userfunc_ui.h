#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QComboBox;
class QTableWidget;

// UI, key, version, help and screen-resolution helpers shared by the windows and dialogs.

/** Screen resolution relative to 96 dots per inch; set by the settings object. */
extern double DpiFactor;

/**
 * The stand-in for an up-down control paired with an edit field: the range and the position,
 * with the control it steps (its "associate").
 */
struct TUpDown {
    /** Not owned: an edit field (QLineEdit), another control, or none. */
    QPointer<QWidget> Associate;
    int32_t Min = 0;
    int32_t Max = 100;
    int32_t Position = 0;
};

/**
 * True when the associate's text is a number (settings-file integer syntax) within Min..Max,
 * both included; also true when there is no associate or it is not an edit field.
 */
bool UpDownValueOk(const TUpDown& updown);
/** Sets the position, kept within the range, and writes it into the associate edit field. */
void SetUpDownPos(TUpDown& updown, int32_t value);

/** Adds the parts of text between separators to the combo box, up to the first empty part. */
void AddDelimitedItems(QComboBox* combo, const QString& text, const QString& separator);
/** Sets the horizontal header labels column by column from the parts of text, up to the first empty part. */
void SetGridHeader(QTableWidget* grid, const QString& text, const QString& separator);

/** Clears list and fills it with the 63 key names of the shortcut editor. */
void FillKeyNameList(QStringList& list);

/**
 * True when the virtual key is held down now. Known here: 0x10 Shift, 0x11 Ctrl, 0x12 Alt and
 * the mouse buttons 0x01 left, 0x02 right, 0x04 middle; every other key gives false.
 */
bool IsKeyDown(uint16_t key);

/**
 * The product version "major.minor.build.0" (compact: "majorminorbuild") of file. Only the program
 * itself carries a version (compiled in); any other file gives "".
 */
QString GetVersionText(const QString& file, bool compact);
/** The version text of GetVersionText from its parts. */
QString FormatVersionText(unsigned major, unsigned minor, unsigned build, bool compact);

/** Whether the desktop moves the mouse pointer onto default buttons: never on this platform. */
bool IsSnapToDefButton();

/** The help page of a help context number; the contents page for a context without one. */
QString HelpPageOf(int context);
/** Shows the help page of the context, owned by owner, else by the active window, else by the main window. */
void ShowHelpContext(int context, QWidget* owner);
/** Closes the help window when it is shown and, if onlyIfForeground, it is the active window. */
void CloseHelpWindow(bool onlyIfForeground);

/** v × DpiFactor, truncated toward zero. */
int32_t ScaleByDpi(int32_t v);

/** A list of equally sized images, as tool buttons use them. */
struct TImageList {
    int Width = 16;
    int Height = 16;
    QList<QImage> Images;
};

/**
 * When DpiFactor is above 1, scales the list and every image to Width × DpiFactor by
 * Height × DpiFactor. Maroon (0x000080) is the transparency key: it and transparent pixels of
 * the source become transparent in the scaled images (QImage::Format_ARGB32).
 */
void ScaleImageList(TImageList& list);
