/*
 * Tests the JSON reader and quoting writer in Json against Qt's JSON classes. qtRead gives Qt's
 * reading of a text, and same compares two results by type and value at every level. The reader
 * must therefore match Qt in the numeric and container types it returns, not only in values.
 * Further tests list texts the reader must refuse, bound the nesting depth and check that quoted
 * text reads back unchanged.
 */
#include "common/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

/// Qt's own reading of a JSON text (any top-level value), for comparison.
std::optional<QVariant> qtRead(const QString &text) {
    QJsonParseError error{};
    // QJsonDocument reads only an object or an array at the top, so the text is wrapped in
    // brackets. Requiring exactly one element refuses texts such as 1,2 that would read as two.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first().toVariant();
}

/// Same types and values all the way down.
bool same(const QVariant &a, const QVariant &b) {
    // Different type ids fail at once, so an integer never equals the same number read as a
    // double.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        // QVariantMap keeps its keys sorted, so equal key lists mean the same key set whatever the
        // order in the text.
        if (ma.keys() != mb.keys())
            return false;
        for (auto it = ma.cbegin(); it != ma.cend(); ++it)
            if (!same(it.value(), mb.value(it.key())))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!same(la[i], lb[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

TEST(JsonReader, AgreesWithQtOnValidTexts) {
    // Covers the 64-bit integer limits, one past the largest, every escape form with a surrogate
    // pair, and duplicate keys, where both readers must keep the same value. Top-level scalars are
    // included, and shared repeated strings must still equal Qt's separate copies.
    const char *texts[] = {
        R"({"code":0,"message":"","data":{"user_data":{"token":"t","count_unread_message":3}}})",
        R"( { "a" : [ 1 , -2 , 3.5 , 1e3 , -0 , 0.25E-2 , true , false , null ] } )",
        R"({"big":9223372036854775807,"bigger":9223372036854775808,"neg":-9223372036854775808})",
        R"({"s":"\"\\\/\b\f\n\r\t\u00e9\u4e2d\ud83d\ude00 plain 中文"})",
        R"({"dup":1,"dup":2})",
        // Members in key order, in reverse, mixed, and a twin after a later key.
        R"({"a":1,"b":2,"c":3})", R"({"c":1,"b":2,"a":3})", R"({"b":1,"a":2,"c":3,"a":4,"d":{"y":1,"x":2}})",
        R"([])", R"({})", R"([[[]],{}])", R"("text")", R"(12)", R"(null)", R"(true)",
        R"({"nested":{"deeper":{"list":[{"node_id":5,"name":"n"},{"node_id":6}]}}})",
        // Texts repeated under one key are read once and shared: equal, shorter, longer, more
        // distinct values than are remembered, escaped, inside lists, and keys with escapes.
        R"([{"s":"ab"},{"s":"ab"},{"s":"abc"},{"s":"a"},{"s":""},{"s":"ab"},{"s":"x"},{"s":"y"},{"s":"z"},{"s":"ab"}])",
        R"([{"s":"a\"b","t":"a\"b"},{"s":"a\"b"},{"s":"a"},{"t":"a"},{"s\u0041":"a","sA":"b"}])",
        R"([{"tags":["推荐","Netflix"]},{"tags":["Netflix","推荐","推荐"]},{"tags":[]},{"tags":["推荐"]}])",
        R"([{"k":"0123456789012345678901234567890123456789"},{"k":"0123456789012345678901234567890123456789"}])",
        R"(["top","top",{"k":"top"}])",
    };
    for (const char *text : texts) {
        const std::optional<QVariant> ours = Json::parse(QString::fromUtf8(text));
        const std::optional<QVariant> qt = qtRead(QString::fromUtf8(text));
        // Both readers must accept each text before the comparison, and ASSERT stops at the first
        // that does not.
        ASSERT_TRUE(qt.has_value()) << text;
        ASSERT_TRUE(ours.has_value()) << text;
        EXPECT_TRUE(same(*ours, *qt)) << text;
    }
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    // These cover trailing commas, leading zeros, bare dots, lone signs and exponents, and
    // unquoted keys. Bad or short escapes, raw line breaks, trailing content, and NaN and Infinity
    // are refused too.
    const char *texts[] = {
        "", " ", "{", "}", "[1,]", "[,1]", "{\"a\":}", "{\"a\" 1}", "{a:1}", "{\"a\":1,}", "[1 2]",
        "01", "1.", ".5", "-", "1e", "+1", "tru", "nul", "\"open", "\"bad \\x escape\"", "\"\\u12\"",
        "\"raw\nline\"", "{} {}", "[1]]", "<html>", "NaN", "Infinity",
    };
    for (const char *text : texts)
        EXPECT_FALSE(Json::parse(QString::fromUtf8(text)).has_value()) << text;
    // parseObject also refuses valid JSON whose top level is not an object.
    EXPECT_FALSE(Json::parseObject(QStringLiteral("[1]")).has_value());
    EXPECT_FALSE(Json::parseObject(QStringLiteral("null")).has_value());
    EXPECT_TRUE(Json::parseObject(QStringLiteral("{\"a\":1}")).has_value());
}

TEST(JsonReader, NestingIsBounded) {
    // 500 levels of nesting are accepted and 100000 refused, so the depth limit lies between them.
    const QString deepOk = QString(500, '[') + QString(500, ']');
    EXPECT_TRUE(Json::parse(deepOk).has_value());
    const QString tooDeep = QString(100000, '[') + QString(100000, ']');
    EXPECT_FALSE(Json::parse(tooDeep).has_value());
}

TEST(JsonWriter, QuotedTextReadsBackTheSame) {
    const QString texts[] = {
        "", "plain", "quote \" backslash \\ slash /", "line\nfeed\r\ttab\b\f", QString(QChar(0x01)) + QChar(0x1f),
        "中文 and emoji \U0001F600", R"({"code":0,"message":"x"})",
    };
    for (const QString &text : texts) {
        // Each quoted literal must read back to the original text through both Json::parse and Qt.
        // The texts cover control characters, characters outside the basic plane and text that is
        // itself JSON.
        const QString literal = Json::quoted(text);
        EXPECT_EQ(Json::parse(literal)->toString(), text);
        EXPECT_EQ(qtRead(literal)->toString(), text);
    }
}
