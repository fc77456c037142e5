#pragma once

#include <QString>
#include <optional>

/// Seals requests into the encrypted envelope, opens encrypted answers, and makes the client token.
/// The app key and app id are rebuilt from the build configuration's pieces each time they are needed.
class Encrypt {
public:
    /// IV text (16 hex characters) followed by the Base64 of AES-CBC/PKCS#7 cipher text.
    static QString aesEncrypt(const QString &plain);
    static QString aesEncryptAt(const QString &plain, qint64 nowMs);
    /// The plain text, or nullopt when the text is shorter than 16 characters, the Base64 is
    /// malformed, the padding is wrong or the result is not UTF-8.
    static std::optional<QString> aesDecrypt(const QString &encrypted);

    /// Base64 of: first 8 characters of md5(appId + appKey + t), t (ms since the epoch), appId.
    static QString generateAppToken();
    static QString generateAppTokenAt(qint64 nowMs);
    /// The time carried by a genuine token; nullopt for a malformed or forged one.
    static std::optional<qint64> checkAppToken(const QString &token);

    static QString _getAppKeyP1();
    static QString _getAppKey();
    static QString _getAppIdP1();
    static QString _getAppId();
};
