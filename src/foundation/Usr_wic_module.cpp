/*
 * Exports the module's identity string and one static table of its codec functions; the loading
 * program compares the identity before calling through the table.
 */
#include "Usr_wic_module.h"

// The two symbols the codec module exports.

extern "C" __attribute__((visibility("default"))) const char* MtWicCodecBuildId()
{
    return WicCodecIdentity.data();
}

extern "C" __attribute__((visibility("default"))) const TWicCodecTable* MtWicCodecTable()
{
    static const TWicCodecTable table{
        WicPrivate::ReadJxrImage,   WicPrivate::WriteJxrImage, WicPrivate::WriteJpegImage,
        WicPrivate::WriteTiffImage, WicPrivate::ExifThumbnail, WicPrivate::ReadRawPicture,
    };
    return &table;
}
