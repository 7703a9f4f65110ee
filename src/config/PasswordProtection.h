#pragma once

#include <QString>

// Passwords in config.ini are kept encrypted (AES-256-GCM) under a random key of the
// user's own, which lives in a file only its owner may read, in the user's configuration
// folder; the key is made on first use. The stored form is one line with a recognisable
// prefix and no blanks at either end.

inline constexpr char ProtectedPasswordPrefix[] = "orvane-aes256gcm:";

// The stored form of a password; empty text stays empty. Empty as well when no key can be
// made (the password is then not stored rather than stored in clear).
QString ProtectPassword(const QString& text);

// The password of a stored form. A value without the prefix (typed into the file by hand)
// is used as it is; one that cannot be decrypted (another user's key, damaged text) reads
// as empty text.
QString UnprotectPassword(const QString& stored);

// Where the key lives: $XDG_CONFIG_HOME (or ~/.config) + "/orvane/password.key".
QString PasswordKeyPath();
