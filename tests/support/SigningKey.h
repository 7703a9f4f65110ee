#pragma once

#include <QByteArray>

// A fresh Ed25519 key pair for one test, to sign stand-in program updates.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();

    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The raw 32-byte public key.
    QByteArray PublicKey() const;
    QByteArray Sign(const QByteArray& content) const;

private:
    struct evp_pkey_st* m_key = nullptr;
};
