/*
 * Builds the app key and app id from build-config pieces, seals text with AES-CBC under part of
 * that key, and makes and checks the client token. decodePiece turns each stored piece into text,
 * and _getAppKey and _getAppId join the pieces on every call. runCipher handles both directions
 * through OpenSSL's EVP interface and picks the AES variant from the key's byte length.
 * aesEncryptAt derives its IV text from the time and prepends it, so aesDecrypt can read it back.
 * The token joins an md5-based check, the time and the app id, so checkAppToken can split it from
 * both ends and recompute the check.
 */
#include "common/Encrypt.h"

#include "build_config.h"
#include "common/Tools.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QStringDecoder>
#include <memory>
#include <openssl/evp.h>

namespace {

// Base64-decodes the piece as UTF-8, then replaces every occurrence of the build's pieceFrom text
// with pieceTo.
QString decodePiece(const char *stored) {
    const QString text = QString::fromUtf8(QByteArray::fromBase64(QByteArray(stored)));
    return QString(text).replace(QString::fromUtf8(BuildConfig::pieceFrom), QString::fromUtf8(BuildConfig::pieceTo));
}

// A key of any length other than 16, 24 or 32 bytes has no cipher, and runCipher then fails.
const EVP_CIPHER *cipherFor(qsizetype keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// The key skips the app key's first 16 characters. Its UTF-8 byte count, not its character count,
// picks the cipher.
QByteArray aesKey() {
    return Encrypt::_getAppKey().mid(16).toUtf8();
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Both directions share one path: encryption pads with EVP's default PKCS#7 padding, and
// decryption checks and strips it in the final step. The output buffer allows one extra block for
// the padding and is cut to the bytes actually written. The unique_ptr frees the context on every
// return.
std::optional<QByteArray> runCipher(bool encrypt, const QByteArray &input, const QByteArray &iv) {
    const QByteArray key = aesKey();
    const EVP_CIPHER *cipher = cipherFor(key.size());
    if (!cipher || iv.size() != 16)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    QByteArray out(input.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int finalLen = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &finalLen) != 1)
        return std::nullopt; // wrong padding or a partial block
    out.resize(written + finalLen);
    return out;
}

} // namespace

// Lowercase hex, so always 32 characters.
QString Tools::strToMd5(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString Encrypt::_getAppKeyP1() {
    return decodePiece(BuildConfig::appKeyPiece1);
}

QString Encrypt::_getAppKey() {
    return _getAppKeyP1() + decodePiece(BuildConfig::appKeyPiece2);
}

QString Encrypt::_getAppIdP1() {
    return QString::fromUtf8(BuildConfig::appIdPrefix) + decodePiece(BuildConfig::appIdPiece1) +
           QString::fromUtf8(BuildConfig::appIdSuffix);
}

QString Encrypt::_getAppId() {
    return _getAppIdP1() + decodePiece(BuildConfig::appIdPiece2);
}

QString Encrypt::aesEncrypt(const QString &plain) {
    return aesEncryptAt(plain, QDateTime::currentMSecsSinceEpoch());
}

QString Encrypt::aesEncryptAt(const QString &plain, qint64 nowMs) {
    // mid(16) keeps the last 16 of the 32 hex characters, which as ASCII are exactly the 16 IV
    // bytes. The same plain text sealed at two different milliseconds gets a different IV and a
    // different cipher text.
    const QString ivText = Tools::strToMd5(_getAppKey() + QString::number(nowMs)).mid(16);
    const std::optional<QByteArray> cipher = runCipher(true, plain.toUtf8(), ivText.toLatin1());
    if (!cipher)
        return {};
    return ivText + QString::fromLatin1(cipher->toBase64());
}

std::optional<QString> Encrypt::aesDecrypt(const QString &encrypted) {
    if (encrypted.size() < 16)
        return std::nullopt;
    // The IV is the first 16 characters as UTF-8. A non-ASCII one yields more than 16 bytes, and
    // runCipher refuses it.
    const QByteArray iv = encrypted.left(16).toUtf8();
    auto decoded = QByteArray::fromBase64Encoding(encrypted.mid(16).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> plain = runCipher(false, *decoded, iv);
    if (!plain)
        return std::nullopt;
    // Stateless decoding with an error check rejects bytes that are not valid UTF-8 instead of
    // replacing them.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*plain);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString Encrypt::generateAppToken() {
    return generateAppTokenAt(QDateTime::currentMSecsSinceEpoch());
}

QString Encrypt::generateAppTokenAt(qint64 nowMs) {
    const QString appId = _getAppId();
    const QString t = QString::number(nowMs);
    // With t = 123, the token is the Base64 of 8 check characters, then 123, then the app id.
    const QString check = Tools::strToMd5(appId + _getAppKey() + t).left(8);
    return QString::fromLatin1((check + t + appId).toUtf8().toBase64());
}

std::optional<qint64> Encrypt::checkAppToken(const QString &token) {
    auto decoded = QByteArray::fromBase64Encoding(token.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QString text = QString::fromUtf8(*decoded);
    const QString appId = _getAppId();
    // Requiring more than 8 + appId length characters leaves t at least one character long.
    if (text.size() <= 8 + appId.size() || !text.endsWith(appId))
        return std::nullopt;
    const QString check = text.left(8);
    const QString t = text.mid(8, text.size() - 8 - appId.size());
    bool ok = false;
    const qint64 ms = t.toLongLong(&ok);
    // toLongLong accepts a leading sign, which generateAppTokenAt never writes for a non-negative
    // time, so + and - are refused here.
    if (!ok || t.contains(QLatin1Char('+')) || t.contains(QLatin1Char('-')))
        return std::nullopt;
    // The check is recomputed from the time text itself, not from ms, so any change to those
    // digits breaks the match.
    if (Tools::strToMd5(appId + _getAppKey() + t).left(8) != check)
        return std::nullopt;
    return ms;
}
