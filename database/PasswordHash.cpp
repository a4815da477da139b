/*
 * Wraps libsodium password hashing. The library is initialised once, on first use, and if that
 * fails both calls fail closed: an empty hash, or false.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace tevaro {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString PasswordHash::hash(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Hashes the UTF-8 bytes at the interactive cost limits. libsodium picks the salt and writes
    // it into the encoded string.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString &stored, const QString &password)
{
    if (!sodiumReady() || stored.isEmpty())
        return false;
    // The encoded hash is ASCII, so the Latin-1 conversion keeps it byte for byte.
    const QByteArray encoded = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace tevaro
