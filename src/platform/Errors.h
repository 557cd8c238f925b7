#pragma once

#include <QString>
#include <exception>

/** The program's one exception type: carries the message shown in the error box. */
class EMindtesError : public std::exception {
public:
    explicit EMindtesError(QString message) : mMessage(std::move(message)), mUtf8(mMessage.toUtf8()) {}
    const QString& Message() const { return mMessage; }
    const char* what() const noexcept override { return mUtf8.constData(); }

private:
    QString mMessage;
    QByteArray mUtf8;
};

/** The silent abort: ends a command without any message. */
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

/** Raises the silent abort (VCL's Abort). */
[[noreturn]] inline void Abort() { throw EAbort(); }
