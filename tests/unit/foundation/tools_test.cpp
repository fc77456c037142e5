#include "common/Logger.h"
#include "common/Tools.h"
#include "support/Fakes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <limits>
#include <gtest/gtest.h>

namespace {

QVariantMap json(const char *text) {
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

} // namespace

TEST(Accessors, KeyExistsAndGetValueFollowThePath) {
    const QVariantMap nested = json(R"({"a": {"b": null, "c": {"d": 1}}, "n": null, "s": "x"})");
    struct Case {
        QStringList path;
        bool exists;
        bool hasValue;
    } cases[] = {
        {{}, true, false},
        {{"a", "b"}, true, false}, // present but null: exists, no value
        {{"a", "c", "d"}, true, true},
        {{"a", "x"}, false, false},
        {{"n", "b"}, false, false}, // walking through null
        {{"s", "b"}, false, false}, // walking through a non-map
        {{"missing"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        EXPECT_EQ(Tools::keyExists(nested, c.path), c.exists);
        EXPECT_EQ(Tools::getValue(nested, c.path).isValid(), c.hasValue);
    }
}

TEST(Accessors, TypedReadersConvertOrFallBack) {
    const QVariantMap m = json(R"({"i": 10793, "r": 2.9, "neg": -2.9, "s": "5", "b": true, "z": null,
                                   "m": {"k": 1}, "big": 1e300})");
    EXPECT_EQ(Tools::getIntValue(m, {"r"}), 2);
    EXPECT_EQ(Tools::getIntValue(m, {"neg"}), -2);
    EXPECT_EQ(Tools::getIntValue(m, {"missing"}, 5), 5);
    EXPECT_EQ(Tools::getIntValue(m, {"s"}, 7), 7);  // text is not a number
    EXPECT_EQ(Tools::getIntValue(m, {"b"}, 7), 7);  // nor is a boolean
    EXPECT_EQ(Tools::getIntValue(m, {"z"}, 7), 7);
    // Past the range of a 64-bit integer (a fuzzer's find): the default, never an undefined conversion.
    for (const char *big : {R"({"v": 1e300})", R"({"v": -3e62})", R"({"v": 9223372036854775808})"})
        EXPECT_EQ(Tools::getIntValue(json(big), {"v"}, 7), 7) << big;
    EXPECT_EQ(Tools::getIntValue(json(R"({"v": -9223372036854775808})"), {"v"}, 7), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Tools::getStringValue(m, {"i"}), "10793");
    EXPECT_EQ(Tools::getStringValue(m, {"r"}), "2.9");
    EXPECT_EQ(Tools::getStringValue(m, {"z"}, "d"), "d");
    EXPECT_EQ(Tools::getStringValue(m, {"m"}), R"({"k":1})");
    EXPECT_DOUBLE_EQ(Tools::getDoubleValue(m, {"i"}), 10793.0);
    EXPECT_DOUBLE_EQ(Tools::getDoubleValue(m, {"s"}), 0.0);
    EXPECT_TRUE(Tools::getBoolValue(m, {"b"}));
    EXPECT_FALSE(Tools::getBoolValue(m, {"i"})); // a number is not a boolean
    EXPECT_FALSE(Tools::getBoolValue(m, {"missing"}));
}

TEST(Tools, ShowToastSkipsEmptyText) {
    FakeToast toast;
    EXPECT_FALSE(Tools::showToast(&toast, ""));
    EXPECT_TRUE(toast.texts.isEmpty());
    EXPECT_TRUE(Tools::showToast(&toast, "已复制", 1500));
    EXPECT_EQ(toast.texts, QStringList{"已复制"});
    EXPECT_EQ(toast.durations, QList<int>{1500});
}

TEST(Tools, KeysInLinksAreShownByTheirAddressAndAFewCharacters) {
    const std::pair<const char *, const char *> cases[] = {
        {"https://api.example/sub/0123456789abcdef0123456789abcdef/ch", "https://api.example/sub/0…"},
        {"http://u:secret@127.0.0.1:8080/sub/abcdefabcdef", "http://127.0.0.1:8080/sub/…"},
        {"clash://install-config?url=https%3A%2F%2Fapi.example%2Fsub%2F0123456789abcdef", "clash://install-config?url=h…"},
        {"shadowrocket://add/sub://aHR0cHM6Ly9hcGkuZXhhbXBsZS9zdWIvMDEyMzQ1Njc4OWFiY2RlZg?remarks=P", "shadowrocket://add/sub:/…"},
        {"/ch", "/…"}, // no subscription link: the suffix alone
        {"https://api.example", "https://api.example"},
        {"", ""},
    };
    for (const auto &[link, shown] : cases)
        EXPECT_EQ(Tools::maskLink(QString::fromUtf8(link)), QString::fromUtf8(shown)) << link;
}

TEST(Tools, LongTextsAreCutWithoutSplittingACharacter) {
    const QString emoji = QStringLiteral("😀"); // two UTF-16 units
    struct Case {
        QString text;
        qsizetype max;
        QString cut;
    };
    const Case cases[] = {
        {"短文本", 200, "短文本"},
        {QString(200, 'a'), 200, QString(200, 'a')},
        {QString(201, 'a'), 200, QString(200, 'a') + "…"},
        {QString(199, 'a') + emoji, 200, QString(199, 'a') + "…"},
        {"abc", 0, "…"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tools::cutText(c.text, c.max), c.cut) << c.text.left(20).toStdString() << " " << c.max;
}

TEST(Tools, RandIntStaysBelowHigh) {
    for (int i = 0; i < 5000; ++i) {
        const int v = Tools::randInt(500, 1000);
        ASSERT_GE(v, 500);
        ASSERT_LT(v, 1000);
    }
    EXPECT_EQ(Tools::randInt(3, 3), 3);
}

TEST(Tools, HexToInt) {
    struct Case {
        const char *text;
        std::optional<quint64> value;
    } cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"0", 0},
        {"", 0},
        {"ffffffffffffffff", 0xffffffffffffffffULL},
        {"1ffffffffffffffff", 0xffffffffffffffffULL}, // the 17th digit from the end contributes nothing
        {"g1", std::nullopt},
        {" 1", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Numeric::hexToInt(c.text), c.value);
    }
}

TEST(Tools, LoggerIsCachedPerTag) {
    EXPECT_EQ(&Logger::of("/common/Global"), &Logger::of("/common/Global"));
    EXPECT_NE(&Logger::of("/common/Global"), &Logger::of("/common/Api"));
}

TEST(Datetime, TimeFormattedCutsTheLocalTimeOfDay) {
    const QDateTime at(QDate(2024, 1, 2), QTime(9, 5, 3, 123));
    EXPECT_EQ(Datetime::timeFormattedAt(at), "09:05:03.123");
    EXPECT_EQ(Datetime::timeFormattedAt(at, 6), "09:05:03.123000");
    EXPECT_EQ(Datetime::timeFormattedAt(at, 0), "09:05:03.");
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;
    EXPECT_GE(Datetime::time(), before);
}
