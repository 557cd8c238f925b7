// Document files read a piece at a time: for any bytes and any block size the pieces join to
// what DecodeText makes of the whole file, every piece but the last ends with a line break, and
// CR LF is never split. The first byte chooses the block size (1 to 256 bytes); the rest is the file.

#include "FuzzSupport.h"

#include "CodePage.h"
#include "DocFileIO.h"
#include "Errors.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const qsizetype block = qsizetype(data[0]) + 1;
    const QString path = ScratchPath(QStringLiteral("pieces.MTD"));
    WriteScratch(path, data + 1, size - 1);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString joined, piece, previous;
    try {
        TFileTextPieces pieces(path, block);
        bool first = true;
        while (pieces.Next(piece)) {
            if (!first) {
                FUZZ_CHECK(!previous.isEmpty());
                FUZZ_CHECK(previous.back() == u'\n' || previous.back() == u'\r');
                FUZZ_CHECK(!(previous.back() == u'\r' && !piece.isEmpty() && piece.front() == u'\n'));
            }
            first = false;
            joined += piece;
            previous = piece;
        }
    } catch (const EMindtesError&) {
        // Only a system without the CP932 converter gets here; DecodeText fails there too.
        return 0;
    }
    FUZZ_CHECK(joined == DecodeText(bytes));
    return 0;
}
