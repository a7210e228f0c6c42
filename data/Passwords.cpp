#include "Passwords.h"

#include "errors.h"

#include <sodium.h>

namespace {

void initialiseSodium()
{
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("The password library cannot be initialised"));
}

}

QString HashPassword(const QString& password)
{
    initialiseSodium();
    const QByteArray bytes = password.toUtf8();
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
    const QByteArray bytes = password.toUtf8();
    return hash.size() < crypto_pwhash_STRBYTES
        && crypto_pwhash_str_verify(hash.constData(), bytes.constData(), bytes.size()) == 0;
}
