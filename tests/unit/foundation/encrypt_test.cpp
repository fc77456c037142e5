/*
 * Checks Encrypt and the MD5 helper through their public results: how the key and id are
 * assembled, sealing and unsealing text, building the IV from a millisecond time, rejecting
 * malformed sealed text and tokens, and known MD5 digests. The `...At` variants take the time as
 * an argument, so IVs and tokens can be compared exactly.
 */
#include "common/Encrypt.h"
#include "common/Tools.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The sealed key must begin with its first piece, and the part after its first 16 characters must
// be 16, 24 or 32 UTF-8 bytes, the only key sizes AES accepts.
TEST(Encrypt, KeyAndIdAreBuiltFromThePieces) {
    const QString key = Encrypt::_getAppKey();
    EXPECT_TRUE(key.startsWith(Encrypt::_getAppKeyP1()));
    const int aesBytes = int(key.mid(16).toUtf8().size());
    EXPECT_TRUE(aesBytes == 16 || aesBytes == 24 || aesBytes == 32) << aesBytes;
    EXPECT_TRUE(Encrypt::_getAppId().startsWith(Encrypt::_getAppIdP1()));
}

TEST(Encrypt, RoundTripsAnyText) {
    for (const QString &plain : {QString(), QString("{}"), QString("中文 ~!_*_!~ 🚀"), QString(4096, QChar('x'))}) {
        const QString sealed = Encrypt::aesEncrypt(plain);
        // An empty plaintext still seals to a padded 16-byte block, and 16 bytes are 24 Base64
        // characters, so 16 IV characters plus 24 is the smallest valid length.
        ASSERT_GE(sealed.size(), 16 + 24); // IV text, then at least one Base64 block
        EXPECT_EQ(Encrypt::aesDecrypt(sealed), plain);
    }
}

TEST(Encrypt, DifferentMillisecondsGiveDifferentIvAndCipher) {
    const QString a = Encrypt::aesEncryptAt("same", 1000);
    const QString b = Encrypt::aesEncryptAt("same", 1001);
    EXPECT_NE(a.left(16), b.left(16));
    EXPECT_NE(a.mid(16), b.mid(16));
    // The IV is the second half of the 32-character hex MD5 of the key followed by the time's
    // decimal text, so time 1000 hashes key + "1000" and keeps characters 16 to 31.
    EXPECT_EQ(a.left(16), Tools::strToMd5(Encrypt::_getAppKey() + "1000").mid(16));
}

// Each bad input must give an empty optional: empty, shorter than the IV, a body that is not
// Base64, four Base64 characters (only three bytes, less than a block), the IV plus a fragment, a
// changed ciphertext character, and an unencrypted body of high bytes.
TEST(Encrypt, MalformedInputFailsCleanly) {
    const QString good = Encrypt::aesEncryptAt("hello world", 42);
    QString flipped = good;
    // If "hello world" (11 bytes) seals into one block, the body is 24 characters ending in two
    // padding signs, so size-3 is its last data character and changing it alters the ciphertext.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    const QString notUtf8 = good.left(16) + QString::fromLatin1(QByteArray("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2\xf1\xf0").toBase64());
    for (const QString &bad : {QString(), QString("short"), good.left(16) + "!!!notbase64",
                               good.left(16) + "QUJD", good.left(20), flipped, notUtf8}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(Encrypt::aesDecrypt(bad).has_value());
    }
}

// The token is Base64 of eight hex characters of MD5(appId + key + time), then the time's digits,
// then the appId; checkAppToken recovers the time only when the check characters match.
TEST(Encrypt, TokenCarriesCheckTimeAndAppId) {
    const QString token = Encrypt::generateAppTokenAt(1700000000123);
    const QString text = QString::fromUtf8(QByteArray::fromBase64(token.toLatin1()));
    const QString appId = Encrypt::_getAppId();
    EXPECT_EQ(text, Tools::strToMd5(appId + Encrypt::_getAppKey() + "1700000000123").left(8) + "1700000000123" + appId);
    EXPECT_EQ(Encrypt::checkAppToken(token), 1700000000123);
    EXPECT_NE(Encrypt::generateAppTokenAt(1), Encrypt::generateAppTokenAt(2));

    QString forged = text;
    // Changing the first check character keeps the layout but breaks the check, so it must fail
    // like the empty, non-Base64 and wrongly shaped tokens.
    forged[0] = forged[0] == '0' ? '1' : '0';
    for (const QString &bad : {QString(), QString("%%%"), QString::fromLatin1(forged.toUtf8().toBase64()),
                               QString::fromLatin1(QByteArray("12345678abc").toBase64())})
        EXPECT_FALSE(Encrypt::checkAppToken(bad).has_value());
}

// These are the standard MD5 test vectors in lowercase hex; the third check shows that the hash
// depends on letter case.
TEST(Encrypt, Md5IsLowerCaseRfc1321) {
    EXPECT_EQ(Tools::strToMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Tools::strToMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_NE(Tools::strToMd5("ABC"), Tools::strToMd5("abc"));
}
