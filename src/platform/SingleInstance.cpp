#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>
#include <QtEndian>
#include <memory>
#include <unistd.h>

namespace {

constexpr qsizetype HeaderBytes = 8; // tag and byte count

QByteArray UInt32Bytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

quint32 UInt32At(const QByteArray& bytes, qsizetype offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); }

/** Reads until at least count bytes have arrived or the wait fails. */
bool ReadAtLeast(QLocalSocket& socket, QByteArray& into, qsizetype count, int timeoutMs)
{
    while (into.size() < count) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) return false;
        into += socket.readAll();
    }
    return true;
}

} // namespace

QString SingleInstanceName() { return QStringLiteral("Mindtessel2_is_running-%1").arg(::getuid()); }

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent), mServer(new QLocalServer(this))
{
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(mServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Listen(const QString& name, bool removeStale)
{
    if (removeStale) QLocalServer::removeServer(name);
    return mServer->listen(name);
}

bool TSingleInstance::IsListening() const { return mServer->isListening(); }

QString TSingleInstance::DecodeText(const QByteArray& bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray TSingleInstance::EncodeMessage(const QString& commandLine)
{
    QByteArray text;
    text.reserve(2 * (commandLine.size() + 1));
    for (const QChar c : commandLine) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        text.append(unit, 2);
    }
    text.append(2, '\0');
    return UInt32Bytes(HandOverTag) + UInt32Bytes(quint32(text.size())) + text;
}

void TSingleInstance::Accept()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        if (socket->bytesAvailable() > 0) ReadFrom(socket);
    }
}

void TSingleInstance::ReadFrom(QLocalSocket* socket)
{
    // The message is complete only once the header and the announced text have arrived.
    QByteArray buffer = socket->property("handOver").toByteArray() + socket->readAll();
    if (socket->property("answered").toBool()) return;
    socket->setProperty("handOver", buffer);
    if (buffer.size() < HeaderBytes) return;
    const quint32 tag = UInt32At(buffer, 0);
    const quint32 length = UInt32At(buffer, 4);
    if (length > MaxHandOverBytes) {
        socket->abort();
        return;
    }
    if (buffer.size() < HeaderBytes + qsizetype(length)) return;
    socket->setProperty("answered", true);
    socket->setProperty("handOver", QVariant());

    // The receiver may run a modal loop (a question about a missing file); the client may
    // vanish meanwhile, so the socket is looked at again only through a guard.
    QPointer<QLocalSocket> guard(socket);
    if (tag == HandOverTag && mReceiver) mReceiver(DecodeText(buffer.mid(HeaderBytes, length)));
    if (!guard) return;
    guard->write(UInt32Bytes(0));
    guard->flush();
    guard->disconnectFromServer();
}

bool SendToRunningInstance(const QString& name, const QString& commandLine, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    const QByteArray message = TSingleInstance::EncodeMessage(commandLine);
    if (socket.write(message) != message.size()) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    return ReadAtLeast(socket, answer, 4, timeoutMs);
}
