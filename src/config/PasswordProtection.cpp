#include "config/PasswordProtection.h"

#include "common/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

std::mutex keyMutex;

std::optional<QByteArray> ReadKey()
{
    QFile file(PasswordKeyPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.readAll();
    if (key.size() != KeySize)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> ReadOrCreateKey()
{
    std::lock_guard lock(keyMutex);
    if (auto key = ReadKey())
        return key;
    const QString path = PasswordKeyPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), KeySize) != 1)
        return std::nullopt;
    // Owner-only before the key goes in, so it is never readable by others.
    if (!ReplaceFileContent(path, key, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return std::nullopt;
    return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* Bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

std::optional<QByteArray> Encrypt(const QByteArray& key, const QByteArray& plain)
{
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(Bytes(nonce), NonceSize) != 1)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(TagSize, '\0');
    int length = 0;
    int finalLength = 0;
    if (!context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce))
            != 1
        || EVP_EncryptUpdate(context.get(), Bytes(cipher), &length, Bytes(plain), int(plain.size()))
            != 1
        || EVP_EncryptFinal_ex(context.get(), Bytes(cipher) + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, Bytes(tag)) != 1)
        return std::nullopt;
    return nonce + cipher + tag;
}

std::optional<QByteArray> Decrypt(const QByteArray& key, const QByteArray& sealed)
{
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.left(NonceSize);
    const QByteArray cipher = sealed.mid(NonceSize, sealed.size() - NonceSize - TagSize);
    QByteArray tag = sealed.right(TagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size(), '\0');
    int length = 0;
    int finalLength = 0;
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce))
            != 1
        || EVP_DecryptUpdate(
               context.get(), Bytes(plain), &length, Bytes(cipher), int(cipher.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, Bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), Bytes(plain) + length, &finalLength) != 1)
        return std::nullopt;
    return plain;
}

} // namespace

QString PasswordKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/orvane/password.key");
}

QString ProtectPassword(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto key = ReadOrCreateKey();
    if (!key)
        return {};
    const auto sealed = Encrypt(*key, text.toUtf8());
    if (!sealed)
        return {};
    return QLatin1String(ProtectedPasswordPrefix) + QString::fromLatin1(sealed->toBase64());
}

QString UnprotectPassword(const QString& stored)
{
    if (!stored.startsWith(QLatin1String(ProtectedPasswordPrefix)))
        return stored;
    const auto key = [] {
        std::lock_guard lock(keyMutex);
        return ReadKey();
    }();
    if (!key)
        return {};
    const QByteArray sealed = QByteArray::fromBase64(
        stored.mid(qsizetype(sizeof(ProtectedPasswordPrefix) - 1)).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    const auto plain = Decrypt(*key, sealed);
    if (!plain)
        return {};
    return QString::fromUtf8(*plain);
}
