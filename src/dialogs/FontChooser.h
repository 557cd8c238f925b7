#pragma once

#include "TFont.h"

#include <optional>

class QWidget;

/**
 * Qt's font dialog started from a font: it is offered the face actually in use (a Windows face
 * name is substituted) at its point size; fixedOnly lists fixed-pitch faces only. The chosen face,
 * size and style over the rest of current (a vertical "@" face stays vertical), or nothing when
 * the user cancelled.
 */
std::optional<TFont> ChooseFontDialog(QWidget* parent, const TFont& current, bool fixedOnly = false);
