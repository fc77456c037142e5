#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

/// Published node groups as the service sends them: `nodes` nodes, `perGroup` to a group, every
/// seventh one a favourite, each with its own address.
inline QVariantList publishedNodeGroups(int nodes, int perGroup = 50) {
    QVariantList groups;
    for (int first = 0; first < nodes; first += perGroup) {
        QVariantList list;
        for (int i = first; i < std::min(nodes, first + perGroup); ++i)
            list.push_back(QVariantMap{
                {"node_id", i + 1},
                {"name", QString("节点 %1").arg(i + 1)},
                {"server_ip", QString("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                {"server_port", 443},
                {"password", "secret"},
                {"ssl_sni", "node.example"},
                {"connect_status", "NORMAL"},
                {"image_url", "jp"},
                {"tag_list", QStringList{"推荐", "Netflix"}},
                {"bandwidth", "1Gbps"},
                {"flow_calc_rate", 1.5},
                {"load_speed", "35%"},
                {"load_state", "HIGH"},
                {"is_collected", i % 7 == 0},
            });
        const int group = first / perGroup + 1;
        groups.push_back(QVariantMap{{"group_id", group},
                                     {"name", QString("分组 %1").arg(group)},
                                     {"description", "说明"},
                                     {"node_list", list}});
    }
    return groups;
}

/// The node group list of publishedNodeGroups() as the service's compact JSON text (keys in the
/// order Qt writes them), written straight as text: a benchmark that made the maps first and
/// printed them would hold megabytes the client never holds, and measure them.
inline QString publishedNodeGroupsText(int nodes, int perGroup = 50) {
    QString out;
    out.reserve(qsizetype(nodes) * 300 + 64);
    out += u'[';
    for (int first = 0; first < nodes; first += perGroup) {
        const int group = first / perGroup + 1;
        if (first > 0)
            out += u',';
        out += QStringLiteral("{\"description\":\"说明\",\"group_id\":%1,\"name\":\"分组 %1\",\"node_list\":[").arg(group);
        for (int i = first; i < std::min(nodes, first + perGroup); ++i) {
            if (i > first)
                out += u',';
            out += QStringLiteral("{\"bandwidth\":\"1Gbps\",\"connect_status\":\"NORMAL\",\"flow_calc_rate\":1.5,"
                                  "\"image_url\":\"jp\",\"is_collected\":");
            out += i % 7 == 0 ? QLatin1String("true") : QLatin1String("false");
            out += QStringLiteral(",\"load_speed\":\"35%\",\"load_state\":\"HIGH\",\"name\":\"节点 %1\",\"node_id\":%1,"
                                  "\"password\":\"secret\",\"server_ip\":\"10.0.%2.%3\",\"server_port\":443,"
                                  "\"ssl_sni\":\"node.example\",\"tag_list\":[\"推荐\",\"Netflix\"]}")
                       .arg(i + 1)
                       .arg(i / 250)
                       .arg(i % 250 + 1);
        }
        out += QLatin1String("]}");
    }
    out += u']';
    return out;
}

/// A whole global data body as the service answers it (code 0), with `nodes` published nodes and a
/// returning user's other sections, as text: what the client reads from the network or its store.
inline QString publishedBody(int nodes) {
    static const QString marker = QStringLiteral("\"@nodes@\"");
    const QVariantMap data{
        {"user_data", QVariantMap{{"token", "t0ken"}, {"user_id", 10001}, {"email", "a@example.com"},
                                  {"count_unread_message", 2}, {"vip_time_seconds", 86400}}},
        {"ui_visible_data", QVariantMap{{"global_check_in", true}, {"mine_entry_message", true}}},
        {"page_link_data", QVariantMap{{"api_alt", "https://alt.example"}, {"cs", "https://cs.example"}}},
        {"app_image_text_data", QVariantMap{{"server_time", "2026-12-16 10:00:00"}}},
        {"enum_data", QVariantMap{{"feedback_type", QVariantList{"连接问题", "其他"}}}},
        {"node_group_list", QStringLiteral("@nodes@")},
        {"product_group_list", QVariantList{QVariantMap{{"name", "VIP"}}}},
        {"faq_group_list", QVariantList{QVariantMap{{"name", "常见问题"}}}},
        {"unread_message_data", QVariantMap{{"title", "公告"}}},
    };
    const QVariantMap body{{"code", 0}, {"message", ""}, {"data", data}};
    QString text = QString::fromUtf8(QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact));
    return text.replace(marker, publishedNodeGroupsText(nodes));
}
