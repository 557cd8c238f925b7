/*
 * Writes every setting of TEnvData back to the settings store and keeps the small lists the
 * dialogs use. Save writes the fonts first, then walks the shared key table so that each key is
 * written under the same section it is read from, then the association lines and both history
 * lists, and only then writes the file. The other methods keep the file history most-recent-first,
 * turn custom colours into and out of dialog strings, and look up the association for a file's
 * extension.
 */
#include "Envdata.h"

#include "Envdata_keys.h"
#include "inistore.h"

#include <QFileInfo>

bool TEnvData::Save(QString* error)
{
    TIniStore& ini = *IniStore;
    // Fonts are written from fnFragment up, ahead of the key table, matching the order stated with
    // EnvDataKeys.
    for (int i = fnFragment; i < FontCount; ++i) ini.WriteFont(FontSections[i], Fonts[i]);

    for (const TSettingKey& k : EnvDataKeys()) {
        const QString& key = k.SaveKey.isEmpty() ? k.Key : k.SaveKey;
        // Short and byte fields widen to int, so every numeric field goes through WriteInteger.
        if (auto* f = std::get_if<TSettingKey::BoolRef>(&k.Field))
            ini.WriteBool(k.Section, key, (*f)(*this));
        else if (auto* f = std::get_if<TSettingKey::IntRef>(&k.Field))
            ini.WriteInteger(k.Section, key, (*f)(*this));
        else if (auto* f = std::get_if<TSettingKey::ShortRef>(&k.Field))
            ini.WriteInteger(k.Section, key, (*f)(*this));
        else if (auto* f = std::get_if<TSettingKey::ByteRef>(&k.Field))
            ini.WriteInteger(k.Section, key, (*f)(*this));
        else if (auto* f = std::get_if<TSettingKey::StringRef>(&k.Field))
            ini.WriteString(k.Section, key, (*f)(*this));
    }

    ini.WriteSectionLines(QStringLiteral("Associate"), &AssocList);
    // All 20 slots are always written. QStringList::value gives an empty string past the end, so
    // slots beyond the list are cleared rather than left stale.
    for (int n = 0; n < FileHistoryMax; ++n)
        ini.WriteString(QStringLiteral("FileHistory"), QStringLiteral("File%1").arg(n), FileHistory.value(n));
    for (int n = 0; n < FindHistoryMax; ++n)
        ini.WriteString(QStringLiteral("FindHistory"), QStringLiteral("Find%1").arg(n), FindHistory.value(n));
    // Nothing reaches disk until UpdateFile; its success, and any error text, is the result of
    // Save.
    return ini.UpdateFile(error);
}

void TEnvData::AddFileHistory(const QString& fileName)
{
    // Paths are compared exactly: on this file system names differing in case are different files.
    FileHistory.removeOne(fileName);
    // Moves an existing entry to the front instead of duplicating it. The list is not trimmed
    // here; only its first FileHistoryMax entries are saved.
    FileHistory.prepend(fileName);
}

void TEnvData::ColorsToDialog(QStringList& list) const
{
    list.clear();
    // Produces "ColorA=…" through "ColorP=…", with the value in upper-case hex padded to six
    // digits; for example, 0xFF gives "0000FF".
    for (int i = 0; i < 16; ++i)
        list.append(QStringLiteral("Color%1=%2")
                        .arg(QChar(u'A' + i))
                        .arg(QString::number(static_cast<std::uint32_t>(CustomColors[i]), 16)
                                 .toUpper()
                                 .rightJustified(6, u'0')));
}

void TEnvData::ColorsFromDialog(const QStringList& list)
{
    const qsizetype n = std::min<qsizetype>(list.size(), 16);
    for (qsizetype i = 0; i < n; ++i) {
        // Skips the seven characters of "ColorA=". Entry i goes to slot i whatever letter it
        // carries.
        const QString digits = list[i].mid(7, 6);
        bool ok = !digits.isEmpty();
        for (const QChar c : digits)
            ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
        // An empty or non-hex field gives white. For example, "ColorB=zz" sets slot 1 to 0xFFFFFF.
        // Slots past the end of a shorter list are left unchanged.
        CustomColors[i] = ok ? static_cast<TColor>(digits.toUInt(nullptr, 16)) : 0xFFFFFF;
    }
}

QString TEnvData::GetAssociation(const QString& fileName) const
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The dot must come after the last '/' or '\'. This also covers no dot at all (-1 ≤ -1), and
    // "dir.v1/file" has no extension.
    if (dot <= slash) return {};
    const QString ext = fileName.mid(dot + 1).toLower();
    // A trailing dot, as in "name.", gives an empty extension and no association.
    if (ext.isEmpty()) return {};
    for (const QString& line : AssocList) {
        const qsizetype eq = line.indexOf(u'=');
        // The first line whose part before the first '=' equals the extension, ignoring case,
        // wins; everything after that '=' is returned.
        if (eq >= 0 && QStringView(line).left(eq).compare(ext, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}
