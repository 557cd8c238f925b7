#pragma once

#include "TColor.h"

#include <optional>

class QWidget;

/**
 * The program's colour dialog: Qt's colour dialog opened on initial, with the sixteen custom
 * colours of the settings object (ColorA .. ColorP). On OK the custom colours go back to the
 * settings object; a cancelled dialog changes nothing. The chosen colour, or nothing when cancelled.
 */
std::optional<TColor> ExecColorDialog(QWidget* parent, TColor initial);
