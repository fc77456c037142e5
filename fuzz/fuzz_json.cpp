// The JSON reader every answer of the service goes through.
#include "FuzzSupport.h"
#include "common/Json.h"

POMAREL_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QVariant> value = Json::parse(text);
    const std::optional<QVariantMap> object = Json::parseObject(text);
    fuzz::check(object.has_value() == (value && value->typeId() == QMetaType::QVariantMap),
                "parseObject agrees with parse", text);

    // Any text written as a JSON string literal reads back as itself.
    const std::optional<QVariant> back = Json::parse(Json::quoted(text));
    fuzz::check(back && back->typeId() == QMetaType::QString && back->toString() == text, "quoted text reads back",
                text);
    return 0;
}
