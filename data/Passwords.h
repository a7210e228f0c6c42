#pragma once

#include <QString>

// Operator passwords are kept as self-describing hash strings (Argon2id), never in the clear.
// A password compares without regard to the case of the letters A-Z, as the operator code does;
// every other character, Chinese included, compares as typed.

// The hash string of a password, to be stored in the operators table.
QString HashPassword(const QString& password);

// True when the password is the one that the stored hash string was made from.
bool VerifyPassword(const QString& storedHash, const QString& password);
