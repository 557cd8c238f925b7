#pragma once

#include "TColor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TFont;

/** One section of the settings file: its name as written between the brackets and its raw lines. */
struct TIniSection {
    QString Name;
    /** Raw lines, usually key "=" value; a line without "=" has no key but is kept and written back. */
    QStringList Lines;
};

/**
 * The settings file held in memory. The file is read once at creation; all reads and writes go
 * to the memory copy, which reaches the disk only through UpdateFile. Sections and keys are
 * found ignoring case, the first match winning; values are never trimmed.
 */
class TIniStore {
public:
    explicit TIniStore(const QString& fileName);
    /** Frees the memory copy; never writes. */
    ~TIniStore() = default;
    TIniStore(const TIniStore&) = delete;
    TIniStore& operator=(const TIniStore&) = delete;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t def) const;
    TColor ReadColor(const QString& section, const QString& key, TColor def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    /**
     * A new font from the keys FontCharset, FontName, FontSize, FontBold and FontItalic; the given
     * font (may be null) supplies the defaults of name, size and style. The caller owns the result.
     */
    std::unique_ptr<TFont> ReadFont(const QString& section, const TFont* def) const;

    /**
     * Stores the value so that ReadString gives it back exactly: a value enclosed in quotes gets
     * one more pair. What a line cannot hold is replaced first (IniStorableText).
     */
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, std::int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);
    /** Writes FontName, FontSize (points), FontBold, FontItalic; never FontCharset. */
    void WriteFont(const QString& section, const TFont& font);
    /** Removes the first line of the key; leaves the modified flag as it is. */
    void DeleteKey(const QString& section, const QString& key);
    /** Replaces target's content by the raw lines of the section when both exist. */
    void ReadSectionLines(const QString& section, QStringList* target) const;
    /**
     * Replaces the section's lines (adding the section if needed, each line made storable by
     * IniStorableText) and always marks the store modified.
     */
    void WriteSectionLines(const QString& section, const QStringList* source);

    /**
     * Writes the whole file when something changed, through a temporary file that replaces the
     * old one only when complete; a file that already holds exactly that text is left alone. False when writing failed (the store stays modified) or when
     * the file could not be read at creation, so that a file we could not understand is never
     * replaced by our defaults. On a failed write, when error is given, it names the file and the
     * reason (WriteFileAtomically); a file not read at creation leaves it as it is.
     */
    bool UpdateFile(QString* error = nullptr);

    bool Modified() const { return mModified; }
    const QString& FileName() const { return mFileName; }
    /** True when a file existed at creation but could not be read; the store then started empty. */
    bool ReadFailed() const { return mReadFailed; }
    const QList<TIniSection>& Sections() const { return mSections; }

    /** The file's text as UpdateFile writes it (before encoding): CR LF after every line. */
    QString BuildText() const;
    /** Replaces the memory copy by the sections of the text, with the reading rules of the file. */
    void ParseText(const QString& text);

private:
    void Load();
    const TIniSection* FindSection(const QString& section) const;
    TIniSection* FindSection(const QString& section);

    bool mModified = false;
    bool mReadFailed = false;
    QString mFileName;
    QList<TIniSection> mSections;
};

/**
 * The text as one line of the settings file can hold it: every line break (CR LF, CR or LF) becomes
 * one blank, and a NUL or a surrogate without its partner becomes U+FFFD. Any other text is
 * returned unchanged.
 */
QString IniStorableText(const QString& text);

/** The one settings store; created by the main window before EnvData, freed after it. */
extern TIniStore* IniStore;

/**
 * The settings file named by the command line (arguments after the program name): "-I" or "-i"
 * directly followed by a path, relative paths taken in the current folder, "-I" alone meaning
 * "Mindtes.INI" there. Without one: exePath with the extension ".INI" beside the executable, or,
 * when that folder cannot be written, the same file name in $XDG_CONFIG_HOME/mindtessel2/
 * (~/.config by default), which is created when missing.
 */
QString DefaultIniPath(const QStringList& args, const QString& exePath);
/** DefaultIniPath for this program's own executable. */
QString DefaultIniPath(const QStringList& args);
