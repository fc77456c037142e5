// The global data body: getApiBodyByRaw's reading (a JSON object or nothing), then every section
// and field loadGlobalData takes from it, read the way it reads them.
#include "FuzzSupport.h"
#include "common/Json.h"
#include "common/Tools.h"

POMAREL_FUZZ_INIT

namespace {

const QString data = QStringLiteral("data");
const QString user = QStringLiteral("user_data");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const std::optional<QVariantMap> body = Json::parseObject(QString::fromUtf8(fuzz::bytes(bytes, size)));
    if (!body)
        return 0;
    Tools::getIntValue(*body, {QStringLiteral("code")}, 0);
    Tools::getStringValue(*body, {data, user, QStringLiteral("token")});
    for (const char *name : {"ui_visible_data", "page_link_data", "app_image_text_data", "enum_data"})
        Tools::getValue(*body, {data, QString::fromLatin1(name)}).toMap();
    QVariantList groups;
    for (const char *name : {"node_group_list", "product_group_list", "faq_group_list"}) {
        const QVariantList list = Tools::getValue(*body, {data, QString::fromLatin1(name)}).toList();
        if (qstrcmp(name, "node_group_list") == 0)
            groups = list;
    }
    Tools::getValue(*body, {data, user});
    Tools::getIntValue(*body, {data, user, QStringLiteral("count_unread_message")}, 0);
    Tools::getValue(*body, {data, QStringLiteral("unread_message_data")});
    Tools::getBoolValue(*body, {QStringLiteral("_is_local_data")});
    Tools::getDoubleValue(*body, {data, user, QStringLiteral("flow_total")});
    // The selected node follows the server's record of it: every node of every group is read.
    for (const QVariant &group : std::as_const(groups)) {
        const QVariantList nodes = group.toMap().value(QStringLiteral("node_list")).toList();
        for (const QVariant &node : nodes) {
            const QVariantMap map = node.toMap();
            Tools::getIntValue(map, {QStringLiteral("node_id")}, 0);
            Tools::getStringValue(map, {QStringLiteral("server_ip")});
            Tools::getIntValue(map, {QStringLiteral("server_port")}, 0);
        }
    }
    return 0;
}
