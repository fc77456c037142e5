#include "framework/RowListModel.h"

RowListModel::RowListModel(QList<QByteArray> roles, QByteArray keyRole, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
    , m_keyRole(std::move(keyRole)) {}

void RowListModel::setRows(const QList<QVariantMap> &rows) {
    const QString key = QString::fromUtf8(m_keyRole);
    const qsizetype common = std::min(rows.size(), m_rows.size());
    for (qsizetype i = 0; i < common; ++i) {
        // A row handed back unchanged is the same shared map: nothing to look up.
        if (rows[i].isSharedWith(m_rows[i]))
            continue;
        if (rows[i].value(key) != m_rows[i].value(key)) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            emit countChanged();
            return;
        }
    }
    const qsizetype oldSize = m_rows.size();
    for (qsizetype i = 0; i < common; ++i) {
        if (!rows[i].isSharedWith(m_rows[i]) && rows[i] != m_rows[i]) {
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (rows.size() > oldSize) {
        beginInsertRows({}, int(oldSize), int(rows.size() - 1));
        for (qsizetype i = oldSize; i < rows.size(); ++i)
            m_rows.append(rows[i]);
        endInsertRows();
        emit countChanged();
    } else if (rows.size() < oldSize) {
        beginRemoveRows({}, int(rows.size()), int(oldSize - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
        emit countChanged();
    }
}

QVariantMap RowListModel::get(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap{};
}

int RowListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const {
    const int r = index.row();
    const int roleIndex = role - Qt::UserRole - 1;
    if (r < 0 || r >= m_rows.size() || roleIndex < 0 || roleIndex >= m_roles.size())
        return {};
    return m_rows[r].value(QString::fromUtf8(m_roles[roleIndex]));
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}
