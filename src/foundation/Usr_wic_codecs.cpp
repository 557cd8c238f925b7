#include "Usr_wic_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

// The program's side of the codec module: each codec function loads the module on its first use
// and calls the module's own. A module that is missing or of another build leaves those functions
// failing, as a damaged picture does, with one warning.

namespace {

const char* const RawExtensions[] = {
    ".3fr", ".ari", ".arw", ".bay", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".fff",
    ".iiq", ".k25", ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef", ".raf",
    ".raw", ".rw2", ".rwl", ".sr2", ".srf", ".srw", ".x3f",
};

const TWicCodecTable* LoadTable(const QString& path)
{
    if (!QFileInfo::exists(path)) return nullptr;
    // Kept loaded for the life of the program: its functions may be called at any time.
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        qWarning("Cannot load the codec module %s: %s", qPrintable(path), ::dlerror());
        return nullptr;
    }
    using TTableFunction = const TWicCodecTable* (*)();
    const auto function = reinterpret_cast<TTableFunction>(::dlsym(module, WicCodecTableSymbol));
    const TWicCodecTable* table = function ? function() : nullptr;
    if (!table || table->Size != sizeof(TWicCodecTable)) {
        qWarning("The codec module %s is of another build", qPrintable(path));
        return nullptr;
    }
    return table;
}

const TWicCodecTable* FindTable()
{
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + u'/' + QLatin1String(WicCodecModuleName);
    places << QStringLiteral(MT_CODEC_MODULE_PATH);
    for (const QString& path : places)
        if (const TWicCodecTable* table = LoadTable(path)) return table;
    qWarning("No codec module found: HD Photo, camera RAW, TIFF and JPEG encoding and EXIF thumbnails are unavailable");
    return nullptr;
}

/** The module's table, loaded at the first call; null when it cannot be had. */
const TWicCodecTable* Codecs()
{
    static const TWicCodecTable* const table = FindTable();
    return table;
}

} // namespace

namespace WicPrivate {

bool IsRawExtension(const QString& extension)
{
    for (const char* ext : RawExtensions)
        if (extension.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList RawExtensionList()
{
    QStringList list;
    for (const char* ext : RawExtensions) list << QString::fromLatin1(ext);
    return list;
}

bool ReadJxrImage(const QByteArray& data, QImage& image)
{
    return Codecs() && Codecs()->ReadJxrImage(data, image);
}

bool WriteJxrImage(const QImage& image, float quality, QIODevice& device)
{
    return Codecs() && Codecs()->WriteJxrImage(image, quality, device);
}

bool WriteJpegImage(const QImage& image, float quality, unsigned subsampling, QIODevice& device)
{
    return Codecs() && Codecs()->WriteJpegImage(image, quality, subsampling, device);
}

bool WriteTiffImage(const QImage& image, unsigned compression, QIODevice& device)
{
    return Codecs() && Codecs()->WriteTiffImage(image, compression, device);
}

QByteArray ExifThumbnail(const QByteArray& head)
{
    return Codecs() ? Codecs()->ExifThumbnail(head) : QByteArray();
}

bool ReadRawPicture(const QString& path, bool developFrame, TChildResult& result)
{
    return Codecs() && Codecs()->ReadRawPicture(path, developFrame, result);
}

} // namespace WicPrivate
