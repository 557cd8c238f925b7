#include "spiunit.h"

#include "Errors.h"
#include "TBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

TSpiManager* SpiManager = nullptr;

namespace {

// Buffer size for the plug-in information texts.
constexpr int kInfoSize = 256;

template <typename F>
F Entry(void* module, const char* name)
{
    return reinterpret_cast<F>(dlsym(module, name));
}

/** Information number no as text; "" when the plug-in gives none. */
QString PluginInfo(const TSpiPlugin& p, int no)
{
    std::array<char, kInfoSize> buf{};
    if (p.GetPluginInfo(no, buf.data(), kInfoSize) <= 0) return {};
    return QString::fromUtf8(buf.data(), qstrnlen(buf.data(), kInfoSize));
}

/** An image import plug-in exports the four entry points and reports an interface "??IN". */
bool IsImportPlugin(const TSpiPlugin& p)
{
    if (!p.GetPluginInfo || !p.IsSupported || !p.GetPictureInfo || !p.GetPicture) return false;
    std::array<char, kInfoSize> buf{};
    return p.GetPluginInfo(0, buf.data(), 5) >= 4 && buf[2] == 'I' && buf[3] == 'N';
}

/**
 * The file name as plug-ins receive it. Where the Windows interface passes the ANSI code page,
 * this platform passes UTF-8, the local 8-bit encoding of Linux; no length limit applies.
 */
QByteArray PluginFileName(const QString& file) { return QFile::encodeName(file); }

/**
 * How many bytes may be read from a block the plug-in allocated with malloc. The interface
 * carries no size, so where the C library can tell, it bounds the reads; elsewhere the DIB
 * header alone is checked.
 */
size_t BlockSize(void* block)
{
#ifdef __GLIBC__
    return malloc_usable_size(block);
#else
    (void)block;
    return SIZE_MAX;
#endif
}

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using BlockPtr = std::unique_ptr<void, FreeBlock>;

} // namespace

TSpiManager::TSpiManager(const QString& folder) { LoadFolder(folder); }

TSpiManager::~TSpiManager()
{
    for (TSpiPlugin* p : Plugins) {
        if (p->Module) dlclose(p->Module);
        delete p;
    }
    Plugins.clear();
}

void TSpiManager::LoadFolder(const QString& folder)
{
    Folder.clear();
    Plugins.clear();
    // Nothing of the scan is reported: a bad folder or plug-in only shortens the list.
    if (folder.isEmpty()) return;
    try {
        Folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        const QDir dir(Folder);
        if (!dir.exists()) return;
        // Folder order: the plain files of the folder whose extension is ".spi" in any case
        // (QDir's name filters ignore case), sorted by name.
        const QStringList names = dir.entryList({QStringLiteral("*.spi")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            void* module = dlopen(QFile::encodeName(dir.filePath(name)).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!module) continue;
            auto p = std::make_unique<TSpiPlugin>();
            p->Module = module;
            p->GetPluginInfo = Entry<SpiGetPluginInfoFunc>(module, "GetPluginInfo");
            p->IsSupported = Entry<SpiIsSupportedFunc>(module, "IsSupported");
            p->GetPictureInfo = Entry<SpiGetPictureInfoFunc>(module, "GetPictureInfo");
            p->GetPicture = Entry<SpiGetPictureFunc>(module, "GetPicture");
            p->ConfigurationDlg = Entry<SpiConfigurationDlgFunc>(module, "ConfigurationDlg");
            if (!IsImportPlugin(*p)) {
                dlclose(module);
                continue;
            }
            p->FileName = name;
            p->Pattern = PluginInfo(*p, 2);
            p->Description = PluginInfo(*p, 3);
            Plugins.append(p.release());
        }
    } catch (...) {
    }
}

bool TSpiManager::IsSupportedExt(const QString& ext) const
{
    if (ext.isEmpty() || ext == QLatin1String(".")) return false;
    const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    for (const TSpiPlugin* p : Plugins)
        if (p->Pattern.contains(dotted, Qt::CaseInsensitive)) return true;
    return false;
}

TSpiPlugin* TSpiManager::FindPlugin(const QString& file) const
{
    if (Plugins.isEmpty() || !QFileInfo::exists(file)) return nullptr;
    try {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        // A shorter file leaves the rest of the block zero.
        std::array<char, SPI_PROBE_SIZE> block{};
        if (f.read(block.data(), SPI_PROBE_SIZE) <= 0) return nullptr;
        const QByteArray name = PluginFileName(file);
        for (TSpiPlugin* p : Plugins)
            if (p->IsSupported(name.constData(), block.data()) != 0) return p;
    } catch (...) {
    }
    return nullptr;
}

bool TSpiManager::LoadPicture(const QString& file, TBitmap* bitmap, TSpiPlugin* plugin) const
{
    if (Plugins.isEmpty() || !bitmap) return false;
    try {
        if (!plugin) plugin = FindPlugin(file);
        // A record of another (perhaps deleted) manager must not be called.
        if (!plugin || !Plugins.contains(plugin)) return false;
        const QByteArray name = PluginFileName(file);
        void* info = nullptr;
        void* bits = nullptr;
        const int32_t result = plugin->GetPicture(name.constData(), 0, 0, &info, &bits, nullptr, 0);
        // Whatever the plug-in handed out is freed, also after a failure.
        const BlockPtr infoBlock(info), bitsBlock(bits);
        if (result != SPI_OK || !info || !bits) return false;
        return DibToBitmap(info, BlockSize(info), bits, BlockSize(bits), bitmap);
    } catch (...) {
        return false;
    }
}
