#include "Usr_id3.h"

#include "CodePage.h"
#include "Errors.h"
#include "TBitmap.h"
#include "Userfunc_text.h"
#include "Usr_wic.h"

#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

constexpr qint64 Id3v1Size = 128;
constexpr qint64 Id3v2HeaderSize = 10;
constexpr int MaxMimeBytes = 32;
constexpr qint64 CopyPiece = 1024 * 1024;

struct TV1Field {
    const char16_t* Key;
    int Offset;
    int Width;
};
constexpr std::array<TV1Field, 5> V1Fields = {{
    {u"TrackName=", 3, 30},
    {u"ArtistName=", 33, 30},
    {u"AlbumName=", 63, 30},
    {u"Year=", 93, 4},
    {u"Comment=", 97, 30},
}};

/** 7 bits from each byte, most significant first; the top bit of each byte is ignored. */
quint32 Synchsafe(const uchar* p)
{
    return quint32(p[0] & 0x7F) << 21 | quint32(p[1] & 0x7F) << 14 | quint32(p[2] & 0x7F) << 7 | (p[3] & 0x7F);
}

quint32 BigEndian(const uchar* p, int n)
{
    quint32 v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

/**
 * Reads one frame body field by field. Every read stays inside the body: the frame's remaining
 * length is the limit, so a damaged frame can never take the reader past its end.
 */
struct TFrameReader {
    TFrameReader(QIODevice& in, qint64 length) : In(in), Remaining(length) {}

    bool Byte(char& c)
    {
        if (Remaining < 1 || !In.getChar(&c)) return false;
        --Remaining;
        return true;
    }
    bool Bytes(QByteArray& out, qint64 n)
    {
        if (n > Remaining) return false;
        out.clear();
        while (out.size() < n) {
            const QByteArray piece = In.read(std::min(CopyPiece, n - out.size()));
            if (piece.isEmpty()) return false;
            out.append(piece);
        }
        Remaining -= n;
        return true;
    }

    QIODevice& In;
    qint64 Remaining; // bytes of the body not yet read
};

/** Reads the picture frame body; false on a short or damaged body or an unknown picture type. */
bool ReadPictureFrame(QIODevice& in, qint64 size, int version, TBitmap& bitmap)
{
    TFrameReader body(in, size);
    char encoding = 0, c = 0;
    if (!body.Byte(encoding)) return false;
    QByteArray type;
    if (version == 2) {
        if (!body.Bytes(type, 3)) return false;
    } else {
        for (int i = 0; i < MaxMimeBytes; ++i) {
            if (!body.Byte(c)) return false;
            if (c == 0) break;
            type.append(c);
        }
    }
    if (!body.Byte(c)) return false; // picture type: any kind counts
    // The description ends with a zero byte, or a zero two-byte unit in UTF-16.
    const bool wide = encoding == 1 || encoding == 2;
    for (;;) {
        char lo = 0, hi = 0;
        if (!body.Byte(lo)) return false;
        if (wide && !body.Byte(hi)) return false;
        if (lo == 0 && hi == 0) break;
    }
    if (body.Remaining <= 0) return false;
    QByteArray data;
    if (!body.Bytes(data, body.Remaining)) return false;

    const QString kind = QString::fromLatin1(type).toLower();
    QUuid format;
    if (kind == u"image/jpeg" || kind == u"jpg") format = GUID_ContainerFormatJpeg;
    else if (kind == u"image/png" || kind == u"png") format = GUID_ContainerFormatPng;
    else return false;
    return LoadWicStream(data, bitmap, format) && !bitmap.Empty();
}

bool FindPicture(QFile& file, TBitmap& bitmap)
{
    qint64 tagEnd = 0;
    int version = 0;
    if (!ReadId3v2Header(file, tagEnd, version)) return false;
    // A tag size larger than the file must not take the search outside the file.
    tagEnd = std::min(tagEnd, file.size());
    const int headerSize = version == 2 ? 6 : 10;
    const int idSize = version == 2 ? 3 : 4;
    for (;;) {
        if (file.pos() + headerSize > tagEnd) return false;
        const QByteArray header = file.read(headerSize);
        if (header.size() < headerSize) return false;
        const auto* h = reinterpret_cast<const uchar*>(header.constData());
        QByteArray id = header.left(idSize);
        if (id.indexOf('\0') >= 0) id.truncate(id.indexOf('\0'));
        if (id.isEmpty()) return false; // padding
        // Sizes are unsigned: a damaged size can move the search forward only.
        const qint64 size = version == 2 ? BigEndian(h + 3, 3) : version == 3 ? BigEndian(h + 4, 4) : Synchsafe(h + 4);
        const qint64 bodyEnd = file.pos() + size;
        const QString name = QString::fromLatin1(id).toUpper();
        if (name == u"APIC" || name == u"PIC") {
            if (bodyEnd > tagEnd) return false;
            return ReadPictureFrame(file, size, version, bitmap);
        }
        if (bodyEnd >= tagEnd || !file.seek(bodyEnd)) return false;
    }
}

} // namespace

bool ReadId3v1Tags(const QString& fileName, QStringList& list)
{
    list.clear();
    if (!QFileInfo::exists(fileName)) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() < Id3v1Size || !file.seek(file.size() - Id3v1Size)) return false;
    const QByteArray block = file.read(Id3v1Size);
    file.close();
    if (block.size() < Id3v1Size || block.left(3).toUpper() != "TAG") return false;
    try {
        for (const TV1Field& f : V1Fields) {
            QByteArray bytes = block.mid(f.Offset, f.Width);
            // A field that fills its width may have lost the end of a character.
            const bool cut = bytes.indexOf('\0') < 0;
            if (!cut) bytes.truncate(bytes.indexOf('\0'));
            list.append(QString::fromUtf16(f.Key) + TrimControl(DecodeWithoutMark(bytes, cut)));
        }
    } catch (const EMindtesError&) {
        list.clear(); // no code page 932 converter on this system
        return false;
    }
    return true;
}

bool ReadId3v2Header(QIODevice& stream, qint64& tagEnd, int& version)
{
    const QByteArray header = stream.read(Id3v2HeaderSize);
    if (header.size() < Id3v2HeaderSize || !header.startsWith("ID3")) return false;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    tagEnd = qint64(Synchsafe(h + 6)) + Id3v2HeaderSize;
    version = h[3];
    if (version < 2 || version > 4) return false;
    if (version >= 3 && (h[5] & 0x40)) {
        const QByteArray ext = stream.read(4);
        if (ext.size() < 4) return false;
        const auto* e = reinterpret_cast<const uchar*>(ext.constData());
        // Version 4 counts the size bytes themselves; version 3 only what follows them.
        const qint64 skip = version == 4 ? qint64(Synchsafe(e)) - 4 : qint64(BigEndian(e, 4));
        const qint64 next = stream.pos() + skip;
        if (skip < 0 || next > tagEnd || (!stream.isSequential() && next > stream.size())) return false;
        if (!stream.seek(next)) return false;
    }
    return true;
}

bool LoadId3Picture(const QString& fileName, TBitmap& bitmap)
{
    try {
        if (!QFileInfo::exists(fileName)) return false;
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) return false;
        return FindPicture(file, bitmap);
    } catch (...) {
        return false;
    }
}
