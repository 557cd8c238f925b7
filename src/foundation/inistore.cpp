#include "inistore.h"

#include "AtomicFile.h"

#include "CodePage.h"
#include "Errors.h"
#include "MessageBoxes.h"
#include "TFont.h"
#include "Userfunc_text.h"

#include <QFile>
#include <QFileInfo>

TIniStore* IniStore = nullptr;

namespace {

/** Index of the first line of the key (the key, ignoring case, then "="), or -1. */
qsizetype FindKeyLine(const QStringList& lines, const QString& key)
{
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() > n && line[n] == u'=' &&
            QStringView(line).left(n).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/**
 * True when the decoded text lost information or would lose it when written: bytes that were not
 * valid in their encoding (replaced by U+FFFD), NUL characters of a binary file, or a UTF-16
 * surrogate without its partner, which UTF-8 cannot hold. Writing such a text back would destroy
 * the file, so it is treated as unreadable.
 */
bool IsDamagedText(const QByteArray& bytes, const QString& text)
{
    if (text.contains(QChar(u'\0')) || !text.isValidUtf16()) return true;
    if (bytes.startsWith("\xEF\xBB\xBF")) return EncodeUtf8WithBom(text) != bytes;
    if (bytes.startsWith("\xFF\xFE")) return QByteArray("\xFF\xFE") + EncodeWith(text, TextEncoding::Utf16LE) != bytes;
    if (bytes.startsWith("\xFE\xFF")) return QByteArray("\xFE\xFF") + EncodeWith(text, TextEncoding::Utf16BE) != bytes;
    // Code page 932 has no U+FFFD, so any found stands for a byte that did not convert; UTF-8
    // without a mark was read only because every byte was valid, so its U+FFFD is text.
    qsizetype mark = 0;
    return EncodingOfText(bytes, mark) == TextEncoding::CP932 && text.contains(QChar(0xFFFD));
}

/** True when the file at path exists and holds exactly bytes. */
bool FileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size()) return false;
    const QByteArray held = file.readAll();
    return file.error() == QFileDevice::NoError && held == bytes;
}

/** The value as the reader gives it back: one pair of enclosing quotes removed. */
QString UnquotedValue(QString value)
{
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.mid(1, value.size() - 2);
    return value;
}

/**
 * The value as it stands after "=" in the file: a value the reader would unquote gets one more
 * pair of quotes, so that it comes back exactly as given.
 */
QString QuotedValue(const QString& value)
{
    return UnquotedValue(value) == value ? value : u'"' + value + u'"';
}

} // namespace

QString IniStorableText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A line break would end the line and make the rest a line of its own.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            result += u' ';
        } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
        } else if (c.isSurrogate() || c == u'\0') {
            // UTF-8 cannot hold a lone surrogate, and a NUL would make the file read as damaged.
            result += QChar(QChar::ReplacementCharacter);
        } else {
            result += c;
        }
    }
    return result;
}

TIniStore::TIniStore(const QString& fileName) : mFileName(fileName) { Load(); }

void TIniStore::Load()
{
    mSections.clear();
    mModified = false;
    mReadFailed = false;
    if (!QFileInfo::exists(mFileName)) return;

    QFile file(mFileName);
    QByteArray bytes;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    QString text, reason;
    if (ok) {
        try {
            text = DecodeText(bytes);
            ok = !IsDamagedText(bytes, text);
        } catch (const EMindtesError& error) {
            // Without its code page the file cannot be understood, though it is not damaged.
            ok = false;
            reason = u'\n' + error.Message();
        }
    }
    if (!ok) {
        // Going on with the defaults keeps the program usable; the file itself is left alone.
        mReadFailed = true;
        ErrorBox(QStringLiteral("設定ファイルを読み込めませんでした。既定の設定で起動します。\n"
                                "設定ファイルは変更されません。\n%1")
                         .arg(mFileName) +
                     reason,
                 QStringLiteral("エラー"));
        return;
    }
    ParseText(text);
}

void TIniStore::ParseText(const QString& text)
{
    mSections.clear();
    TIniSection* current = nullptr;
    auto takeLine = [&](QStringView line) {
        if (line.isEmpty() || line.front() == u';') return;
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            mSections.append({line.mid(1, line.size() - 2).toString(), {}});
            current = &mSections.last();
        } else if (current) {
            current->Lines.append(line.toString());
        }
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        takeLine(QStringView(text).mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) takeLine(QStringView(text).mid(start));
    mModified = false;
}

QString TIniStore::BuildText() const
{
    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const TIniSection& s : mSections) {
        text += u'[' + s.Name + u']' + crlf;
        for (const QString& line : s.Lines) text += line + crlf;
        text += crlf;
    }
    return text;
}

const TIniSection* TIniStore::FindSection(const QString& section) const
{
    for (const TIniSection& s : mSections)
        if (s.Name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

TIniSection* TIniStore::FindSection(const QString& section)
{
    return const_cast<TIniSection*>(std::as_const(*this).FindSection(section));
}

QString TIniStore::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const TIniSection* s = FindSection(section);
    if (!s) return def;
    const qsizetype i = FindKeyLine(s->Lines, key);
    const QString value = i < 0 ? QString() : UnquotedValue(s->Lines[i].mid(key.size() + 1));
    return value.isEmpty() ? def : value;
}

std::int32_t TIniStore::ReadInteger(const QString& section, const QString& key, std::int32_t def) const
{
    return IniStrToIntDef(ReadString(section, key, QString()), def);
}

TColor TIniStore::ReadColor(const QString& section, const QString& key, TColor def) const
{
    return ReadInteger(section, key, def);
}

bool TIniStore::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::unique_ptr<TFont> TIniStore::ReadFont(const QString& section, const TFont* def) const
{
    auto font = std::make_unique<TFont>();
    font->Charset = ReadInteger(section, QStringLiteral("FontCharset"), 128) & 0xFF;
    font->Name = ReadString(section, QStringLiteral("FontName"), def ? def->Name : QString());
    font->SetSize(ReadInteger(section, QStringLiteral("FontSize"), def ? def->Size() : 11));
    font->Style = TFontStyles();
    font->Style.Bold = ReadBool(section, QStringLiteral("FontBold"), def && def->Style.Bold);
    font->Style.Italic = ReadBool(section, QStringLiteral("FontItalic"), def && def->Style.Italic);
    return font;
}

void TIniStore::WriteString(const QString& section, const QString& key, const QString& value)
{
    TIniSection* s = FindSection(section);
    if (!s) {
        mSections.append({section, {}});
        s = &mSections.last();
    }
    const QString line = key + u'=' + QuotedValue(IniStorableText(value));
    const qsizetype i = FindKeyLine(s->Lines, key);
    if (i < 0) {
        s->Lines.append(line);
        mModified = true;
    } else if (s->Lines[i] != line) {
        s->Lines[i] = line;
        mModified = true;
    }
}

void TIniStore::WriteInteger(const QString& section, const QString& key, std::int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void TIniStore::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniStore::WriteFont(const QString& section, const TFont& font)
{
    WriteString(section, QStringLiteral("FontName"), font.Name);
    WriteInteger(section, QStringLiteral("FontSize"), font.Size());
    WriteBool(section, QStringLiteral("FontBold"), font.Style.Bold);
    WriteBool(section, QStringLiteral("FontItalic"), font.Style.Italic);
}

void TIniStore::DeleteKey(const QString& section, const QString& key)
{
    TIniSection* s = FindSection(section);
    if (!s) return;
    const qsizetype i = FindKeyLine(s->Lines, key);
    if (i >= 0) s->Lines.removeAt(i);
}

void TIniStore::ReadSectionLines(const QString& section, QStringList* target) const
{
    if (!target) return;
    if (const TIniSection* s = FindSection(section)) *target = s->Lines;
}

void TIniStore::WriteSectionLines(const QString& section, const QStringList* source)
{
    if (!source) return;
    TIniSection* s = FindSection(section);
    if (!s) {
        mSections.append({section, {}});
        s = &mSections.last();
    }
    s->Lines.clear();
    for (const QString& line : *source) s->Lines.append(IniStorableText(line));
    mModified = true;
}

bool TIniStore::UpdateFile(QString* error)
{
    if (!mModified) return true;
    if (mReadFailed) return false;
    const QByteArray bytes = EncodeUtf8WithBom(BuildText());
    // Lines written again as they were leave the file as it is: it is not written anew.
    if (FileHolds(mFileName, bytes)) {
        mModified = false;
        return true;
    }
    const bool ok = WriteFileAtomically(mFileName, bytes, error);
    if (ok) mModified = false;
    return ok;
}
