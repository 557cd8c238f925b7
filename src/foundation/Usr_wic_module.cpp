#include "Usr_wic_module.h"

// The one symbol the codec module exports.
extern "C" __attribute__((visibility("default"))) const TWicCodecTable* MtWicCodecTable()
{
    static const TWicCodecTable table{
        sizeof(TWicCodecTable),     WicPrivate::ReadJxrImage,  WicPrivate::WriteJxrImage, WicPrivate::WriteJpegImage,
        WicPrivate::WriteTiffImage, WicPrivate::ExifThumbnail, WicPrivate::ReadRawPicture,
    };
    return &table;
}
