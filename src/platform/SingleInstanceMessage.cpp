// The wire format of the single-instance channel (see SingleInstance.h).

#include "SingleInstance.h"

#include <QtEndian>

namespace {

constexpr qsizetype HeaderBytes = 8; // tag and byte count

void AppendUInt32(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

quint32 UInt32At(QByteArrayView bytes, qsizetype offset) { return qFromLittleEndian<quint32>(bytes.data() + offset); }

} // namespace

// The count includes the terminating NUL: "abc" needs 2 × 4 = 8 bytes, so at most 524287
// characters fit in 1 MiB.
bool FitsOneHandOver(const QString& commandLine) { return 2 * (commandLine.size() + 1) <= qsizetype(MaxHandOverBytes); }

QByteArray TSingleInstance::EncodeReply(quint32 reply)
{
    QByteArray bytes;
    AppendUInt32(bytes, reply);
    return bytes;
}

QString TSingleInstance::DecodeText(const QByteArray& bytes)
{
    // Whole units only: 5 bytes give 2 units, and the odd last byte is dropped.
    const qsizetype units = bytes.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        // The first NUL ends the text, so the terminator and anything after it never reach the
        // command line.
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray TSingleInstance::EncodeMessage(const QString& commandLine)
{
    QByteArray message;
    message.reserve(HeaderBytes + 2 * (commandLine.size() + 1));
    AppendUInt32(message, HandOverTag);
    // The same count FitsOneHandOver checks, NUL included, so a line that fits is never refused by
    // ReadMessage.
    AppendUInt32(message, quint32(2 * (commandLine.size() + 1)));
    for (const QChar c : commandLine) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        message.append(unit, 2);
    }
    message.append(2, '\0');
    return message;
}

THandOverRead TSingleInstance::ReadMessage(QByteArrayView received)
{
    THandOverRead read;
    // Before the header is whole, only header bytes are asked for: with 3 received, Missing is 5.
    if (received.size() < HeaderBytes) {
        read.Missing = HeaderBytes - received.size();
        return read;
    }
    const quint32 length = UInt32At(received, 4);
    // Refused from the header alone, so an oversized announcement is never buffered.
    if (length > MaxHandOverBytes) {
        read.State = THandOverRead::Refused;
        return read;
    }
    const qsizetype whole = HeaderBytes + qsizetype(length);
    if (received.size() < whole) {
        read.Missing = whole - received.size();
        return read;
    }
    read.State = THandOverRead::Complete;
    // Any other tag still counts as Complete, but its Text stays empty.
    read.Tag = UInt32At(received, 0);
    if (read.Tag == HandOverTag) read.Text = DecodeText(received.sliced(HeaderBytes, length).toByteArray());
    return read;
}
