#include "Passwords.h"

#include "errors.h"

#include <sodium.h>

namespace {

void initialiseSodium()
{
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("The password library cannot be initialised"));
}

// The bytes that are hashed and verified: the password with A-Z folded to a-z, as the text
// comparison of the operators table folds the code. Other letters keep their case.
QByteArray comparedBytes(const QString& password)
{
    QByteArray bytes = password.toUtf8();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

}

QString HashPassword(const QString& password)
{
    initialiseSodium();
    const QByteArray bytes = comparedBytes(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Exception(QStringLiteral("Out of memory while protecting the password"));
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    initialiseSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray bytes = comparedBytes(password);
    return hash.size() < crypto_pwhash_STRBYTES
        && crypto_pwhash_str_verify(hash.constData(), bytes.constData(), bytes.size()) == 0;
}
