// How the client reads an answer before anything it holds is replaced: the envelope's code, the
// global data's sections and the node cap.

#include "api/Envelope.h"
#include "api/GlobalBody.h"

#include <QVariantList>
#include <gtest/gtest.h>
#include <limits>

namespace {

// An envelope whose only variable is the code, with an empty message and an empty data object.
QVariantMap envelope(const QVariant &code) {
    return {{"code", code}, {"message", ""}, {"data", QVariantMap()}};
}

// One group named "g" whose node_list holds count nodes with consecutive ids from firstId. For
// example, nodes(3, 5) gives ids 5, 6 and 7.
QVariantMap nodes(int count, int firstId = 1) {
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list.append(QVariantMap{{"node_id", firstId + i}});
    return {{"name", "g"}, {"node_list", list}};
}

// A body whose every section has its type.
QVariantMap goodData() {
    return {
        {"user_data", QVariantMap{{"token", "tok"}, {"vip_time_seconds", 86400}, {"is_checked_in", false}}},
        {"ui_visible_data", QVariantMap{{"global_check_in", true}}},
        {"page_link_data", QVariantMap{{"cs", "https://cs.example"}}},
        {"app_image_text_data", QVariantMap{{"server_time", "10:00"}}},
        {"enum_data", QVariantMap{{"feedback_type", QVariantList{}}}},
        {"unread_message_data", QVariantMap{{"title", "hi"}}},
        {"app_version_data", QVariantMap{{"need_update", false}}},
        {"node_group_list", QVariantList{nodes(2)}},
        {"product_group_list", QVariantList{QVariantMap{{"name", "p"}}}},
        {"faq_group_list", QVariantList{QVariantMap{{"name", "f"}}}},
        {"app_title", "Pomarel"},
    };
}

// Wraps data in a success envelope with code 0.
QVariantMap withData(const QVariantMap &data) {
    return {{"code", 0}, {"message", ""}, {"data", data}};
}

} // namespace

TEST(Envelope, CodeIsAnIntegerOrItsDecimalText) {
    // The rows below are read strictly: integers and whole doubles within the qint64 range, or
    // plain decimal text with an optional leading minus sign. A space, a plus sign, a fraction,
    // empty text, a lone sign, a boolean, an object or a list give no code. 1e19 is above the
    // qint64 maximum of about 9.22e18, so it fails too. Null reads as 0, like a missing code.
    const qint64 max = std::numeric_limits<qint64>::max();
    const struct {
        const char *name;
        QVariant code;
        std::optional<qint64> read;
    } rows[] = {
        {"integer", 30012, 30012},
        {"zero", 0, 0},
        {"64-bit", qint64(max), max},
        {"number without fraction", 30012.0, 30012},
        {"numeric text", "30012", 30012},
        {"zero as text", "0", 0},
        {"negative text", "-1", -1},
        {"text out of range", "99999999999999999999", std::nullopt},
        {"fraction", 0.5, std::nullopt},
        {"number out of range", 1e19, std::nullopt},
        {"text with a space", " 0", std::nullopt},
        {"text with a sign", "+1", std::nullopt},
        {"text of a fraction", "1.0", std::nullopt},
        {"empty text", "", std::nullopt},
        {"only a sign", "-", std::nullopt},
        {"other text", "ok", std::nullopt},
        {"boolean", false, std::nullopt},
        {"null, as missing", QVariant::fromValue(nullptr), 0},
        {"object", QVariantMap{{"code", 0}}, std::nullopt},
        {"list", QVariantList{0}, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Envelope::code(envelope(row.code)), row.read) << row.name;
    // A missing code counts as 0, the success code.
    EXPECT_EQ(Envelope::code({{"message", "no code"}}), 0) << "a missing code counts as 0";
}

TEST(GlobalBody, RefusedUnlessTheCodeReadsAndSuccessCarriesDataObject) {
    const struct {
        const char *name;
        QVariantMap body;
        bool usable;
    } rows[] = {
        {"success with data", withData({}), true},
        {"success, data null", {{"code", 0}, {"data", QVariant::fromValue(nullptr)}}, false},
        {"success, no data", {{"code", 0}}, false},
        {"success, data a list", {{"code", 0}, {"data", QVariantList{}}}, false},
        {"success, data a text", {{"code", "0"}, {"data", "{}"}}, false},
        {"code unreadable", {{"code", "x"}, {"data", goodData()}}, false},
        {"business error, data null", {{"code", "30012"}, {"data", QVariant::fromValue(nullptr)}}, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(GlobalBody::usable(row.body), row.usable) << row.name;
        // check returns a value exactly when usable says yes, for every row.
        EXPECT_EQ(GlobalBody::check(row.body, {}).has_value(), row.usable) << row.name;
    }
    // Text code "30012" with list data: usable because the code is non-zero. The returned body
    // carries the code as a LongLong, not as the original text.
    const auto error = GlobalBody::check({{"code", "30012"}, {"data", QVariantList{}}}, {});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 30012);
    EXPECT_EQ(error->body.value("code").typeId(), QMetaType::LongLong) << "the checks read an integer";
    // Nothing was kept or dropped, so the result reports no change.
    EXPECT_FALSE(error->changed());
}

TEST(GlobalBody, ASectionOfTheWrongTypeIsTheLastOne) {
    // last is the body applied before. Wrongly typed sections are taken from its data, compared
    // against lastData.
    const QVariantMap last = withData(goodData());
    const QVariantMap lastData = goodData();
    const struct {
        const char *section;
        QVariant wrong;
    } rows[] = {
        {"user_data", QVariantList{}},
        {"user_data", QVariantMap{{"token", 1}}},
        {"user_data", QVariantMap{{"vip_time_seconds", "86400"}}},
        {"user_data", QVariantMap{{"flow_cycle_used", true}}},
        {"user_data", QVariantMap{{"count_unread_message", "3"}}},
        {"user_data", QVariantMap{{"is_checked_in", "true"}}},
        {"ui_visible_data", QVariantList{}},
        {"page_link_data", "https://x.example"},
        {"app_image_text_data", 1},
        {"enum_data", QVariantList{}},
        {"unread_message_data", "null"},
        {"app_version_data", true},
        {"node_group_list", QVariantMap{}},
        {"node_group_list", QVariantList{"g"}},
        {"node_group_list", QVariantList{QVariantMap{{"node_list", QVariantMap{}}}}},
        {"node_group_list", QVariantList{QVariantMap{{"node_list", QVariantList{7}}}}},
        {"product_group_list", QVariantMap{}},
        {"faq_group_list", QVariantList{1}},
        {"app_title", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.section);
        QVariantMap data = goodData();
        data.insert(row.section, row.wrong);
        // The new body's app_title is set to "new title", so the test can tell the new sections
        // from the last ones. The one exception is the row that makes app_title itself wrong.
        data.insert("app_title", row.section == QString("app_title") ? row.wrong : "new title");
        const auto checked = GlobalBody::check(withData(data), last);
        ASSERT_TRUE(checked);
        // Only the wrong section is named as kept, and its value is the last body's one.
        EXPECT_EQ(checked->keptSections, QStringList{row.section});
        const QVariantMap read = checked->body.value("data").toMap();
        EXPECT_EQ(read.value(row.section), lastData.value(row.section));
        if (row.section != QString("app_title")) {
            EXPECT_EQ(read.value("app_title"), "new title") << "the other sections are the new ones";
        }

        // Nothing applied before: the section reads as absent.
        const auto first = GlobalBody::check(withData(data), {});
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->body.value("data").toMap().contains(row.section));
    }

    // Well-typed, absent and null sections, and user fields that are null or absent, are the body's own.
    QVariantMap data = goodData();
    data.remove("enum_data");
    data.insert("page_link_data", QVariant::fromValue(nullptr));
    data.insert("user_data", QVariantMap{{"token", QVariant::fromValue(nullptr)}, {"user_id", "u7"}});
    const auto checked = GlobalBody::check(withData(data), last);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(checked->changed());
    EXPECT_EQ(checked->body, withData(data));
}

TEST(GlobalBody, NodesPastTheCapAreLeftOut) {
    // The cap counts nodes across all groups, in order.
    const qsizetype cap = GlobalBody::maxNodes;
    const struct {
        const char *name;
        QVariantList groups;
        QList<qsizetype> kept; // nodes per group kept
    } rows[] = {
        {"at the cap", {nodes(cap - 1), nodes(1)}, {cap - 1, 1}},
        {"one past, in the last group", {nodes(cap - 1), nodes(2)}, {cap - 1, 1}},
        {"groups wholly past the cap", {nodes(cap), nodes(3), nodes(0)}, {cap}},
        {"one huge group", {nodes(cap * 3)}, {cap}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A full last body is given, so the node cap alone decides what is left.
        const auto checked =
            GlobalBody::check(withData({{"node_group_list", row.groups}}), withData(goodData()));
        ASSERT_TRUE(checked);
        const QVariantList groups = checked->body.value("data").toMap().value("node_group_list").toList();
        QList<qsizetype> kept;
        qsizetype total = 0;
        for (const QVariant &group : groups)
            kept << group.toMap().value("node_list").toList().size();
        for (const QVariant &group : row.groups)
            total += group.toMap().value("node_list").toList().size();
        EXPECT_EQ(kept, row.kept);
        // droppedNodes equals the total minus the cap, or 0 when the total fits.
        EXPECT_EQ(checked->droppedNodes, total - std::min(total, cap));
        // Trimming keeps a prefix: the first node of the first group is still id 1.
        EXPECT_EQ(groups.first().toMap().value("node_list").toList().first().toMap().value("node_id"), 1)
            << "the first nodes stay, in order";
    }
}
