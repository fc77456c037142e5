/*
 * Tests the MethodCodec encoder and decoder by encoding values, method calls and replies to bytes
 * and decoding them back. Values must survive unchanged, ints must keep their width, types the
 * codec does not carry must be refused at encode time, and malformed input must come back as an
 * error with a message rather than a crash. Replies are the exception: a malformed reply decodes
 * to an error reply instead of an empty result.
 */
#include "host/MethodCodec.h"

#include <QSize>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Encodes and then decodes one value, recording a failure at either step. The value_or calls keep
// the test running with an empty value instead of dereferencing an empty optional, so one bad
// value fails its check without stopping the loop.
QVariant roundTrip(const QVariant &v) {
    const auto bytes = MethodCodec::encodeValue(v);
    EXPECT_TRUE(bytes.has_value());
    QString error;
    const auto back = MethodCodec::decodeValue(bytes.value_or(QByteArray()), &error);
    EXPECT_TRUE(back.has_value()) << error.toStdString();
    return back.value_or(QVariant());
}

} // namespace

TEST(MethodCodec, ValuesSurviveARoundTrip) {
    const QVariantMap nested{{"list", QVariantList{1, "two", 3.5, QVariant(), true}},
                             {"map", QVariantMap{{"k", QVariantMap{{"deep", false}}}}}};
    const QList<QVariant> values{
        QVariant(),
        true,
        false,
        0,
        -1,
        std::numeric_limits<int>::max(),
        qlonglong(std::numeric_limits<qint64>::max()),
        qlonglong(std::numeric_limits<qint64>::min()),
        0.1,
        -1e300,
        QString(),
        QString("节点 ünïcödé \"quoted\" \\ \n"),
        QString(300, 'a'),     // two-byte size
        QString(70000, 'b'),   // four-byte size
        QVariantList{},
        nested,
    };
    for (const QVariant &v : values) {
        const QVariant back = roundTrip(v);
        // Integers are compared as 64-bit numbers and strings as text, so these checks do not
        // depend on the exact variant type the decoder picks. Every other value must come back
        // equal as a variant, and the type name is printed on a mismatch.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            EXPECT_EQ(back.toLongLong(), v.toLongLong());
        else if (v.typeId() == QMetaType::QString)
            EXPECT_EQ(back.toString(), v.toString());
        else
            EXPECT_EQ(back, v) << v.typeName();
    }
}

TEST(MethodCodec, IntegersKeepTheirWidth) {
    // Widths are kept: 5 fits an int and comes back as Int, while 1 << 40 = 1099511627776 is above
    // the int maximum of 2147483647 and must come back as LongLong with its value intact.
    EXPECT_EQ(roundTrip(5).typeId(), QMetaType::Int);
    EXPECT_EQ(roundTrip(qlonglong(1) << 40).typeId(), QMetaType::LongLong);
    EXPECT_EQ(roundTrip(qlonglong(1) << 40).toLongLong(), qlonglong(1) << 40);
}

TEST(MethodCodec, TypesItDoesNotCarryAreRefused) {
    EXPECT_FALSE(MethodCodec::encodeValue(QVariant::fromValue(QSize(1, 2))).has_value());
    // One argument of a type the codec cannot carry is enough to refuse the whole call.
    EXPECT_FALSE(MethodCodec::encodeMethodCall("startVPN", QVariantMap{{"x", QVariant::fromValue(QSize())}}));
    // The quint64 maximum, 18446744073709551615, is above the qint64 maximum of
    // 9223372036854775807, and the codec refuses it.
    EXPECT_FALSE(MethodCodec::encodeValue(QVariant(quint64(std::numeric_limits<quint64>::max()))).has_value());
}

TEST(MethodCodec, MalformedBytesAreErrorsNotCrashes) {
    // 10000 copies of the same two-byte pair, 20000 bytes in all, used for the case named "nesting
    // too deep".
    QByteArray deep;
    for (int i = 0; i < 10000; ++i)
        deep += char(12) + QByteArray(1, char(1));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown type", QByteArray("\x09", 1)},
        {"truncated int", QByteArray("\x04\x01\x02", 3)},
        {"string longer than the message", QByteArray("\x07\x0a" "abc", 5)},
        {"huge four-byte size", QByteArray("\x07\xff\xff\xff\xff\x7f", 6)},
        {"list count beyond the message", QByteArray("\x0c\xfe\xff\xff", 4)},
        {"map with an int key", QByteArray("\x0d\x01\x03\x01\x00\x00\x00\x00", 8)},
        {"invalid UTF-8", QByteArray("\x07\x02\xc3\x28", 4)},
        {"trailing bytes", QByteArray("\x00\x00", 2)},
        {"nesting too deep", deep},
    };
    // Each malformed input must fail to decode and must also fill in the error text, so a silent
    // failure counts as a test failure.
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(MethodCodec::decodeValue(c.bytes, &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    EXPECT_FALSE(MethodCodec::decodeMethodCall(QByteArray("\x03\x01\x00\x00\x00\x00", 6)).has_value())
        << "a method name must be a string";
}

TEST(MethodCodec, CallsAndRepliesRoundTrip) {
    const QVariantMap args{{"server", "1.2.3.4"}, {"port", 443}, {"allowLanConnect", false}};
    const auto call = MethodCodec::decodeMethodCall(*MethodCodec::encodeMethodCall("startVPN", args));
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->method, "startVPN");
    EXPECT_EQ(call->arguments.toMap(), args);

    EXPECT_EQ(MethodCodec::decodeReply(MethodCodec::encodeReply(ChannelReply::ofValue(true))).value, QVariant(true));
    const ChannelReply error =
        MethodCodec::decodeReply(MethodCodec::encodeReply(ChannelReply::ofError("bad-arguments", "missing sni")));
    EXPECT_EQ(error.kind, ChannelReply::Kind::error);
    EXPECT_EQ(error.errorCode, "bad-arguments");
    EXPECT_EQ(error.errorMessage, "missing sni");
    EXPECT_EQ(MethodCodec::decodeReply(MethodCodec::encodeReply(ChannelReply::notImplemented())).kind,
              ChannelReply::Kind::notImplemented);

    // decodeReply returns a ChannelReply rather than an optional, so undecodable bytes become an
    // error reply with the code "malformed-reply".
    const ChannelReply garbage = MethodCodec::decodeReply(QByteArray("\x07\x01", 2));
    EXPECT_EQ(garbage.kind, ChannelReply::Kind::error);
    EXPECT_EQ(garbage.errorCode, "malformed-reply");
}
