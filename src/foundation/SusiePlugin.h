#pragma once

/*
 * The C interface that image plug-ins (".spi" shared objects) export, as this program calls it.
 * Plug-ins include this header too, so it is plain C.
 *
 * On this platform:
 * - the entry points use the ordinary C calling convention (no calling-convention attribute);
 * - text (file names, plug-in information) is UTF-8, the local 8-bit encoding, ended by a zero byte;
 * - the info and bits blocks that GetPicture hands out are plain pointers allocated by the plug-in
 *   with malloc; the program frees them with free.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the entry points. */
enum {
    SPI_OK = 0,
    SPI_NOT_IMPLEMENTED = -1,
    SPI_ABORTED = 1,        /* the progress callback asked to stop */
    SPI_UNKNOWN_FORMAT = 2,
    SPI_BROKEN_DATA = 3,
    SPI_NO_MEMORY = 4,
    SPI_MEMORY_ERROR = 5,
    SPI_READ_ERROR = 6,
    SPI_INTERNAL_ERROR = 8
};

/* Size of the block with the start of the file that IsSupported receives. */
enum { SPI_PROBE_SIZE = 2048 };

/* Compression values of a DIB header that the program decodes. */
enum { SPI_BI_RGB = 0, SPI_BI_BITFIELDS = 3 };

/*
 * The device-independent bitmap header at the start of the info block (40 bytes, little-endian).
 * biHeight > 0: rows are stored bottom-up; biHeight < 0: top-down.
 */
typedef struct SpiBitmapInfoHeader {
    uint32_t biSize;          /* size of this header; 40, or more for the larger header forms */
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;      /* 1, 4, 8, 16, 24 or 32 */
    uint32_t biCompression;   /* SPI_BI_RGB, or SPI_BI_BITFIELDS for 16 and 32 bits */
    uint32_t biSizeImage;     /* bytes of pixel rows, may be 0 */
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;       /* colour-table entries; 0 = all that the bit count allows */
    uint32_t biClrImportant;
} SpiBitmapInfoHeader;

/* One colour-table entry. */
typedef struct SpiRgbQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
} SpiRgbQuad;

/*
 * The info block: the header followed by the colour table (for 1, 4 and 8 bits) or, with
 * SPI_BI_BITFIELDS and a 40-byte header, by three uint32 masks for red, green and blue.
 */
typedef struct SpiBitmapInfo {
    SpiBitmapInfoHeader bmiHeader;
    SpiRgbQuad bmiColors[1];
} SpiBitmapInfo;

/* What GetPictureInfo reports about a picture (the program never asks for it). */
typedef struct SpiPictureInfo {
    int32_t left, top;
    int32_t width, height;
    uint16_t x_density, y_density;
    int16_t colorDepth;
    char* hInfo;              /* text information, malloc'ed by the plug-in, or null */
} SpiPictureInfo;

/* Progress report during decoding; a non-zero result asks the plug-in to stop. */
typedef int32_t (*SpiProgressCallback)(int32_t nNum, int32_t nDenom, intptr_t lData);

/*
 * Information number 0: interface version ("00IN" for an image import plug-in);
 * 1: name and version; 2n+2: file pattern ("*.jpg;*.jpeg"); 2n+3: description of that type.
 * Writes at most buflen bytes; returns the number of characters written, 0 or less for none.
 */
typedef int32_t (*SpiGetPluginInfoFunc)(int32_t infono, char* buf, int32_t buflen);

/* filename: UTF-8 path; data: SPI_PROBE_SIZE bytes from the start of the file (zero-padded). */
typedef int32_t (*SpiIsSupportedFunc)(const char* filename, const void* data);

/* buf: UTF-8 path when (flag & 7) == 0, with len the offset into the file. */
typedef int32_t (*SpiGetPictureInfoFunc)(const char* buf, intptr_t len, uint32_t flag, SpiPictureInfo* info);

/*
 * buf: UTF-8 path when (flag & 7) == 0, with len the offset into the file.
 * On SPI_OK, *pHBInfo is a malloc'ed SpiBitmapInfo block and *pHBm a malloc'ed block of DIB rows,
 * each row padded to a multiple of 4 bytes; the caller frees both with free.
 */
typedef int32_t (*SpiGetPictureFunc)(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo, void** pHBm,
                                     SpiProgressCallback progress, intptr_t lData);

/* parent: native window id of the parent window (0 for none); fnc 1 opens the settings dialog. */
typedef int32_t (*SpiConfigurationDlgFunc)(uintptr_t parent, int32_t fnc);

#ifdef __cplusplus
}
#endif
