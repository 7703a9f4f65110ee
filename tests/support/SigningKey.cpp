#include "support/SigningKey.h"

#include <openssl/evp.h>

#include <memory>

SigningKey::SigningKey()
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &m_key) != 1)
        qFatal("cannot make an Ed25519 key");
    EVP_PKEY_CTX_free(context);
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(m_key);
}

QByteArray SigningKey::PublicKey() const
{
    QByteArray key(32, '\0');
    size_t length = size_t(key.size());
    if (EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(key.data()), &length) != 1)
        qFatal("cannot read the public key");
    return key.left(qsizetype(length));
}

QByteArray SigningKey::Sign(const QByteArray& content) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
               &length, reinterpret_cast<const unsigned char*>(content.constData()),
               size_t(content.size()))
            != 1)
        qFatal("cannot sign");
    return signature.left(qsizetype(length));
}
