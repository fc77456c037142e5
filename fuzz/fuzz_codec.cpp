// The proxy channel's method codec: every message decodes to a value or an error, and what
// decodes encodes again to bytes that decode to the same value.
#include "FuzzSupport.h"
#include "host/MethodCodec.h"

POMAREL_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    // The second encoding is compared to the first byte for byte, so the check holds only when the
    // encoding is stable after one decode.
    if (const std::optional<QVariant> value = MethodCodec::decodeValue(input)) {
        const std::optional<QByteArray> again = MethodCodec::encodeValue(*value);
        fuzz::check(again.has_value(), "a decoded value encodes");
        const std::optional<QVariant> back = MethodCodec::decodeValue(*again);
        fuzz::check(back.has_value() && MethodCodec::encodeValue(*back) == again, "a value survives the round trip");
    }
    if (const std::optional<MethodCall> call = MethodCodec::decodeMethodCall(input)) {
        // Only the method name is compared after the round trip; arguments are not checked.
        const std::optional<QByteArray> again = MethodCodec::encodeMethodCall(call->method, call->arguments);
        fuzz::check(again.has_value(), "a decoded call encodes");
        const std::optional<MethodCall> back = MethodCodec::decodeMethodCall(*again);
        fuzz::check(back && back->method == call->method, "a call survives the round trip", call->method);
    }
    // decodeReply gives a reply for any input, so this round trip runs every time, comparing kind,
    // error code and message only.
    const ChannelReply reply = MethodCodec::decodeReply(input);
    const ChannelReply back = MethodCodec::decodeReply(MethodCodec::encodeReply(reply));
    fuzz::check(back.kind == reply.kind && back.errorCode == reply.errorCode && back.errorMessage == reply.errorMessage,
                "a reply survives the round trip");
    return 0;
}
