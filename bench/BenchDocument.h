#pragma once

#include <QString>

#include <memory>

class TFragSet;

/**
 * The large document of the file, start-up and loading benchmarks: fragments cards in 100 groups
 * (blocks of cards side by side on the sheet, each group titled by a name plate, some symbols and
 * junctions, every third card also in the next group, every fourth linking to a file), Japanese
 * texts and varied dates, and fragments / 2 relation lines of all four kinds between neighbouring
 * cards and their groups. Needs the settings object.
 */
std::unique_ptr<TFragSet> MakeBenchDocument(int fragments);

/**
 * Writes MakeBenchDocument(fragments) to path. Uses the settings object when there is one, else
 * makes a passing one on a temporary settings file. False when the file could not be written.
 */
bool WriteBenchDocument(const QString& path, int fragments);
