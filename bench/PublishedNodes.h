#pragma once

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
