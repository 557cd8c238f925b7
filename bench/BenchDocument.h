#pragma once

#include <QString>

/**
 * Writes the document the start-up and loading benchmarks open: fragments cards in 100 groups
 * (blocks of cards side by side on the sheet, each group titled by a name plate, every fourth card
 * linking to a file), Japanese texts and varied dates, and fragments / 2 relation lines between
 * neighbouring cards. Uses the settings object when there is one, else makes a passing one on a
 * temporary settings file. False when the file could not be written.
 */
bool WriteBenchDocument(const QString& path, int fragments);
