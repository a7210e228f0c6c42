#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QString>
#include <exception>

// The program's error types. An operation ends by throwing one; the guard at the edge of every
// user action turns it into the default error box, or into nothing for a silent cancellation.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Silent cancellation: ends the operation without any message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception
{
    using Exception::Exception;
};

// A failed database operation.
class EDatabaseError : public Exception
{
    using Exception::Exception;
};

// A floating-point operation without a valid result.
class EInvalidOp : public Exception
{
public:
    EInvalidOp() : Exception(QStringLiteral("Invalid floating point operation")) {}
};

// A file that cannot be created, read or written.
class EInOutError : public Exception
{
public:
    explicit EInOutError(QString message, bool inUse = false) : Exception(std::move(message)), m_inUse(inUse) {}
    // True where another program kept the file locked for longer than the program waits for it.
    bool fileInUse() const { return m_inUse; }

private:
    bool m_inUse;
};

// The error of a file that cannot be opened, created, read or written, in the framework's form:
// Cannot <action> file "<name>". <the system's reason>
inline EInOutError fileError(const QString& action, const QString& fileName, const QString& reason)
{
    return EInOutError(QStringLiteral("Cannot %1 file \"%2\". %3").arg(action, fileName, reason));
}

inline EInOutError fileError(const QString& action, const QFileDevice& file)
{
    return fileError(action, file.fileName(), file.errorString());
}

// The error of a file that another program kept locked for longer than the program waits for it.
inline EInOutError fileInUseError(const QString& fileName)
{
    return EInOutError(QStringLiteral("文件“%1”正被另一个程序使用，请稍后再试。").arg(QFileInfo(fileName).absoluteFilePath()),
                       true);
}

// Throws the silent cancellation.
[[noreturn]] inline void Abort() { throw EAbort(); }
