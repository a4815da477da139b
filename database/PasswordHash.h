#pragma once

#include <QString>

namespace tevaro {

// Operator passwords are kept as Argon2id hashes (libsodium's encoded form,
// salt and parameters included) and checked exactly: letter case counts.
class PasswordHash
{
public:
    // The encoded hash, or an empty string if hashing failed (out of memory).
    static QString hash(const QString &password);
    static bool verify(const QString &stored, const QString &password);
};

} // namespace tevaro
