#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

/// The traffic record: the days of the last good answer and which of them are open.
struct FlowRecordsState {
    bool isInitRequesting = false;
    QVariantList dailyData;
    QList<bool> expanded; // one per day
    QString hintText;
    bool operator==(const FlowRecordsState &) const = default;
};
