/*
 * Checks a global data body section by section before it is applied. The envelope's code is read
 * once and stored back as an integer. For code 0, each listed section of the wrong type is swapped
 * for the same section of the last applied body, and the node groups are then capped at maxNodes.
 * The type predicates feed the kSections table, which check walks in order, and capNodes trims
 * node_group_list in place. usable asks the same two refusing questions as check without building
 * a copy.
 */
#include "api/GlobalBody.h"

#include "api/Envelope.h"
#include "common/Tools.h"

#include <QVariantList>
#include <algorithm>

namespace {

const QString kData = QStringLiteral("data");
const QString kNodeGroups = QStringLiteral("node_group_list");
const QString kNodeList = QStringLiteral("node_list");

bool isMap(const QVariant &v) {
    return v.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant &v) {
    return v.typeId() == QMetaType::QVariantList;
}

bool isText(const QVariant &v) {
    return v.typeId() == QMetaType::QString;
}

bool isListOfObjects(const QVariant &v) {
    if (!isList(v))
        return false;
    const QVariantList list = v.toList();
    // An empty list counts as a list of objects.
    return std::all_of(list.cbegin(), list.cend(), isMap);
}

// Groups whose node list, when sent, holds node records.
bool isNodeGroupList(const QVariant &v) {
    if (!isListOfObjects(v))
        return false;
    const QVariantList groups = v.toList();
    return std::all_of(groups.cbegin(), groups.cend(), [](const QVariant &group) {
        const QVariant nodes = group.toMap().value(kNodeList);
        // A group with no node_list, or a null one, passes. A group whose node_list is text, or
        // holds a non-object, fails the whole list.
        return Tools::isNullValue(nodes) || isListOfObjects(nodes);
    });
}

// The user record, with the fields the client decides on: the login token, and the numbers and
// flags that the account checks and the check-in read. A text where a number belongs would read as
// 0 and, say, stop the proxy for a plan that has not run out.
bool isUserRecord(const QVariant &v) {
    if (!isMap(v))
        return false;
    const QVariantMap user = v.toMap();
    // A missing or null field is accepted; only a present field of another type fails the record.
    const auto holds = [&](const char *key, auto &&isType) {
        const QVariant field = user.value(QString::fromLatin1(key));
        return Tools::isNullValue(field) || isType(field);
    };
    return holds("token", isText) && holds("vip_time_seconds", Tools::isNumber) &&
           holds("flow_cycle_used", Tools::isNumber) && holds("flow_cycle_total", Tools::isNumber) &&
           holds("count_unread_message", Tools::isNumber) &&
           holds("is_checked_in", [](const QVariant &f) { return f.typeId() == QMetaType::Bool; });
}

// Pairs a key inside data with the predicate its value must satisfy.
struct Section {
    const char *name;
    bool (*hasItsType)(const QVariant &);
};

// Sections not named here pass through untouched, whatever their type.
const Section kSections[] = {
    {"user_data", isUserRecord},
    {"ui_visible_data", isMap},
    {"page_link_data", isMap},
    {"app_image_text_data", isMap},
    {"enum_data", isMap},
    {"unread_message_data", isMap},
    {"app_version_data", isMap},
    {"node_group_list", isNodeGroupList},
    {"product_group_list", isListOfObjects},
    {"faq_group_list", isListOfObjects},
    {"app_title", isText},
};

// Keeps the first maxNodes nodes, in order; a group wholly past them is left out. Returns how many
// nodes were left out.
qsizetype capNodes(QVariantList &groups) {
    qsizetype total = 0;
    // The first pass counts every node, so a body within the cap returns at once with nothing
    // copied.
    for (const QVariant &group : std::as_const(groups))
        total += group.toMap().value(kNodeList).toList().size();
    if (total <= GlobalBody::maxNodes)
        return 0;
    QVariantList kept;
    qsizetype taken = 0;
    for (const QVariant &value : std::as_const(groups)) {
        if (taken >= GlobalBody::maxNodes)
            break;
        QVariantMap group = value.toMap();
        const QVariantList nodes = group.value(kNodeList).toList();
        // Example with maxNodes 5000: groups of 4000 and 3000 nodes keep 4000 and then the first
        // 1000 of the second. A third group is never reached and is dropped, and the return is
        // 2000 plus that group's nodes.
        if (taken + nodes.size() > GlobalBody::maxNodes)
            group.insert(kNodeList, nodes.mid(0, GlobalBody::maxNodes - taken));
        taken += std::min(nodes.size(), GlobalBody::maxNodes - taken);
        kept.append(group);
    }
    groups = kept;
    return total - taken;
}

} // namespace

namespace GlobalBody {

std::optional<Checked> check(const QVariantMap &body, const QVariantMap &last) {
    const std::optional<qint64> code = Envelope::code(body);
    if (!code)
        return std::nullopt;
    Checked out{.code = *code, .body = body};
    // The code is written back only when the body had one, so a quoted "0" becomes 0 while a
    // missing code stays missing.
    if (body.contains(QStringLiteral("code")))
        out.body.insert(QStringLiteral("code"), *code);
    // A non-zero code returns here, because such a body is never applied and its sections go
    // unchecked.
    if (*code != 0)
        return out;
    const QVariant dataValue = body.value(kData);
    if (!isMap(dataValue))
        return std::nullopt;

    QVariantMap data = dataValue.toMap();
    const QVariantMap lastData = last.value(kData).toMap();
    for (const Section &section : kSections) {
        const QString name = QString::fromLatin1(section.name);
        const auto it = data.constFind(name);
        // Missing and null sections stay as they are; only a present section of the wrong type is
        // replaced.
        if (it == data.constEnd() || Tools::isNullValue(*it) || section.hasItsType(*it))
            continue;
        out.keptSections.append(name);
        // Example: text where user_data belongs takes last's user_data, or is removed when last
        // has none. Its name is recorded in keptSections either way.
        if (lastData.contains(name))
            data.insert(name, lastData.value(name));
        else
            data.remove(name);
    }
    // This runs after the section loop, so a wrong-typed node_group_list has already been restored
    // from last or removed before any capping.
    if (const QVariant groups = data.value(kNodeGroups); isList(groups)) {
        QVariantList list = groups.toList();
        out.droppedNodes = capNodes(list);
        if (out.droppedNodes > 0)
            data.insert(kNodeGroups, list);
    }
    // data is written back only when something changed, so an untouched body keeps its data
    // exactly as sent.
    if (out.changed())
        out.body.insert(kData, data);
    return out;
}

bool usable(const QVariantMap &envelope) {
    const std::optional<qint64> code = Envelope::code(envelope);
    // Refuses the same cases as check: a code that cannot be read, or code 0 with data that is not
    // an object.
    return code && (*code != 0 || isMap(envelope.value(kData)));
}

} // namespace GlobalBody
