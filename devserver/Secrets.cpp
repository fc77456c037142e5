/*
 * Implements the Secrets functions on OpenSSL, with PBKDF2-HMAC-SHA256 for password hashes and
 * RAND_bytes for random values. randomBytes is the one source of randomness here, and it throws
 * rather than return unfilled bytes. derive yields 32 bytes, or an empty array when OpenSSL
 * reports failure. hashPassword and verifyPassword share the text format and the salt and hash
 * sizes fixed at the top.
 */
#include "Secrets.h"

#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), n) != 1)
        throw std::runtime_error("RAND_bytes failed"); // no entropy: refuse to make weak secrets
    return out;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations) {
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

} // namespace

QString Secrets::hashPassword(const QString &password, int iterations) {
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = derive(password, salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool Secrets::verifyPassword(const QString &password, const QString &stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The iteration count is bounded from 1 to 10,000,000, which limits the cost of one check
    // against a stored text.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // A stored hash of any length other than 32 bytes is rejected before any key is derived.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    // The size test also turns a failed derive, which returns an empty array, into false before
    // the constant-time comparison.
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

QString Secrets::randomHex(int bytes) {
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString Secrets::randomFrom(const QString &alphabet, int length) {
    QString out;
    const int n = int(alphabet.size());
    const int limit = 256 - (256 % n); // bytes at or above this would favour the first letters
    // Example: a 10-character alphabet gives a limit of 250. Bytes 0 to 249 map to each letter 25
    // times, and bytes 250 to 255 are dropped. The outer loop draws more bytes until length
    // characters are kept, and a length of 0 returns an empty text without drawing.
    while (out.size() < length) {
        for (const char c : randomBytes(length * 2)) {
            const int v = static_cast<unsigned char>(c);
            if (v < limit && out.size() < length)
                out += alphabet[v % n];
        }
    }
    return out;
}

bool Secrets::equalConstantTime(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Texts whose UTF-8 lengths differ return at once, so only the position of a difference stays
    // hidden, not the length.
    if (x.size() != y.size())
        return false;
    return CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}
