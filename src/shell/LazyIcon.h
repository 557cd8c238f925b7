#pragma once

#include <QIcon>
#include <QString>

/**
 * An icon whose picture file is read when it is first drawn or measured. A menu's icons are
 * seen only when the menu opens; reading every one of them (each an SVG document to parse)
 * while the main window is made would delay the first screen.
 */
QIcon LazyFileIcon(const QString& fileName);
