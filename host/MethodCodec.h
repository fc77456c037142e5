#pragma once

#include "platform/ProxyChannel.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

/// One decoded method call: its name and its arguments (any codec value, usually a map).
struct MethodCall {
    QString method;
    QVariant arguments;
};

/// The standard method codec of the proxy channel: a typed binary encoding of null, bool,
/// 64-bit integers, doubles, UTF-8 strings, lists and string-keyed maps, little-endian, with
/// compact sizes (one byte below 254, else 254 + uint16 or 255 + uint32) and doubles aligned to
/// eight bytes. A call is the method name followed by the arguments; a reply envelope is 0 and a
/// value, or 1, a code, a message and details; an empty reply means "not implemented".
/// Decoding never trusts the bytes: every size is checked and nesting is limited, so a malformed
/// message is an error, never a crash.
namespace MethodCodec {

/// Nesting deeper than this is refused, so a hostile message cannot exhaust the stack.
inline constexpr int maxDepth = 64;

/// Encodes a value; nullopt when it holds a type the codec does not carry.
std::optional<QByteArray> encodeValue(const QVariant &value);
/// Decodes exactly one value; nullopt (and a reason) when the bytes are not one well-formed value.
std::optional<QVariant> decodeValue(const QByteArray &bytes, QString *error = nullptr);

std::optional<QByteArray> encodeMethodCall(const QString &method, const QVariant &arguments);
std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes, QString *error = nullptr);

/// Encodes a reply. A value the codec cannot carry becomes an error envelope.
QByteArray encodeReply(const ChannelReply &reply);
/// Decodes a reply envelope; malformed bytes give an error reply with the code "malformed-reply".
ChannelReply decodeReply(const QByteArray &bytes);

} // namespace MethodCodec
