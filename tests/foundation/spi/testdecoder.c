/*
 * A small image plug-in for the tests. It decodes "TSTIMG" files, a made-up format that carries
 * the DIB fields directly, so a test can make any DIB the program must convert:
 *
 *   offset  0  6 bytes  magic "TSTIMG" (variants built with TEST_ALT_MAGIC also accept "ALTIMG")
 *           6  uint16   biBitCount
 *           8  uint32   biCompression
 *          12  int32    biWidth
 *          16  int32    biHeight (negative: rows top-down)
 *          20  uint32   biSizeImage
 *          24  uint32   biClrUsed
 *          28  uint32   length of the colour table or masks that follow the header
 *          32  uint32   length of the pixel rows
 *          36  colour table or masks, then the pixel rows exactly as the DIB stores them
 *
 * Variants are built with TEST_INFO0 (interface version text), TEST_NO_PATTERN,
 * TEST_NO_GETPICTURE and TEST_NO_CONFIG. Test hooks record what IsSupported received.
 */

#include "SusiePlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#ifndef TEST_INFO0
#define TEST_INFO0 "00IN"
#endif

enum { HEADER_SIZE = 36 };

static int probeCount;
static unsigned char lastProbe[SPI_PROBE_SIZE];
static char lastName[4096];

EXPORT int32_t TestProbeCount(void) { return probeCount; }
EXPORT const unsigned char* TestLastProbe(void) { return lastProbe; }
EXPORT const char* TestLastName(void) { return lastName; }
EXPORT void TestReset(void)
{
    probeCount = 0;
    memset(lastProbe, 0, sizeof lastProbe);
    lastName[0] = 0;
}

static int32_t PutInfo(const char* text, char* buf, int32_t buflen)
{
    int32_t n = (int32_t)strlen(text);
    if (buflen <= 0) return 0;
    if (n > buflen - 1) n = buflen - 1;
    memcpy(buf, text, (size_t)n);
    buf[n] = 0;
    return n;
}

EXPORT int32_t GetPluginInfo(int32_t infono, char* buf, int32_t buflen)
{
    switch (infono) {
    case 0: return PutInfo(TEST_INFO0, buf, buflen);
    case 1: return PutInfo("Test decoder 1.0", buf, buflen);
#ifndef TEST_NO_PATTERN
    case 2: return PutInfo("*.tst;*.tstimg", buf, buflen);
    case 3: return PutInfo("TSTIMG picture", buf, buflen);
#endif
    default: return 0;
    }
}

static int KnownMagic(const unsigned char* data)
{
#ifdef TEST_ALT_MAGIC
    if (memcmp(data, "ALTIMG", 6) == 0) return 1;
#endif
    return memcmp(data, "TSTIMG", 6) == 0;
}

EXPORT int32_t IsSupported(const char* filename, const void* data)
{
    ++probeCount;
    memcpy(lastProbe, data, SPI_PROBE_SIZE);
    snprintf(lastName, sizeof lastName, "%s", filename);
    return KnownMagic((const unsigned char*)data);
}

EXPORT int32_t GetPictureInfo(const char* buf, intptr_t len, uint32_t flag, SpiPictureInfo* info)
{
    (void)buf;
    (void)len;
    (void)flag;
    (void)info;
    return SPI_NOT_IMPLEMENTED;
}

#ifndef TEST_NO_GETPICTURE
static uint32_t U32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

EXPORT int32_t GetPicture(const char* buf, intptr_t len, uint32_t flag, void** pHBInfo, void** pHBm,
                          SpiProgressCallback progress, intptr_t lData)
{
    unsigned char head[HEADER_SIZE];
    SpiBitmapInfoHeader h;
    uint32_t extraLen, bitsLen;
    unsigned char* info;
    unsigned char* bits;
    FILE* f;
    (void)progress;
    (void)lData;
    if ((flag & 7) != 0 || len != 0) return SPI_NOT_IMPLEMENTED;
    f = fopen(buf, "rb");
    if (!f) return SPI_READ_ERROR;
    if (fread(head, 1, HEADER_SIZE, f) != HEADER_SIZE || !KnownMagic(head)) {
        fclose(f);
        return SPI_UNKNOWN_FORMAT;
    }
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biPlanes = 1;
    h.biBitCount = (uint16_t)(head[6] | head[7] << 8);
    h.biCompression = U32(head + 8);
    h.biWidth = (int32_t)U32(head + 12);
    h.biHeight = (int32_t)U32(head + 16);
    h.biSizeImage = U32(head + 20);
    h.biClrUsed = U32(head + 24);
    extraLen = U32(head + 28);
    bitsLen = U32(head + 32);
    if (extraLen > 1u << 20 || bitsLen > 1u << 26) {
        fclose(f);
        return SPI_BROKEN_DATA;
    }
    info = malloc(sizeof h + extraLen);
    bits = malloc(bitsLen ? bitsLen : 1);
    if (!info || !bits) {
        free(info);
        free(bits);
        fclose(f);
        return SPI_NO_MEMORY;
    }
    memcpy(info, &h, sizeof h);
    if (fread(info + sizeof h, 1, extraLen, f) != extraLen || fread(bits, 1, bitsLen, f) != bitsLen) {
        free(info);
        free(bits);
        fclose(f);
        return SPI_BROKEN_DATA;
    }
    fclose(f);
    *pHBInfo = info;
    *pHBm = bits;
    return SPI_OK;
}
#endif

#ifndef TEST_NO_CONFIG
EXPORT int32_t ConfigurationDlg(uintptr_t parent, int32_t fnc)
{
    (void)parent;
    (void)fnc;
    return SPI_OK;
}
#endif
