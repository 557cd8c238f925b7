#pragma once

#include "TColor.h"

#include <optional>

class QWidget;

/**
 * Qt's colour dialog started from a colour, with the 16 custom colours of the settings object:
 * they are loaded before the dialog and stored back when it is confirmed; a cancelled dialog
 * changes nothing. The chosen colour, or nothing when the user cancelled.
 */
std::optional<TColor> ChooseColorWithCustomColors(QWidget* parent, TColor current);
