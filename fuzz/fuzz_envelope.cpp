// An encrypted answer: the sealed text, opened with aesDecrypt, then read as the envelope.
#include "FuzzSupport.h"
#include "common/Encrypt.h"
#include "common/Json.h"
#include "common/Tools.h"

POMAREL_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    const QString sealed = QString::fromUtf8(input);
    if (const std::optional<QString> plain = Encrypt::aesDecrypt(sealed)) {
        if (const std::optional<QVariantMap> envelope = Json::parseObject(*plain)) {
            Tools::getIntValue(*envelope, {QStringLiteral("code")}, -1);
            Tools::getStringValue(*envelope, {QStringLiteral("message")});
            Tools::getValue(*envelope, {QStringLiteral("data")});
        }
    }
    // What this side seals, it opens again unchanged.
    const std::optional<QString> opened = Encrypt::aesDecrypt(Encrypt::aesEncryptAt(sealed, 1700000000000));
    fuzz::check(opened && *opened == sealed, "a sealed text opens to itself", sealed);
    // The client token of a sealed request is read from the same outside text.
    Encrypt::checkAppToken(sealed);
    return 0;
}
