#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

/**
 * An icon whose picture file is read when it is first drawn or measured at a size the build has
 * no pixels for. A menu's icons are seen only when the menu opens, and the tool bars' and title
 * bars' icons were made at build time at the sizes they are shown in: reading an SVG document
 * (parsing and rendering it) while the first screen is made would delay it.
 */
QIcon LazyFileIcon(const QString& fileName);

/** The pixels made at build time for the file at this size in device pixels; null when none were. */
QImage BuiltIconPixels(const QString& fileName, const QSize& size);

/** How many of these icons have read their file so far; showing the first screen reads none. */
int LazyIconFileReads();
