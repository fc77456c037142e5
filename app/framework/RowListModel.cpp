/*
 * Mirrors a page's row list into a Qt list model, reporting in-place changes, appended tails and
 * removed tails, and resetting only when a position now holds another key. Sourced rows get their
 * map from made() on their first read through data() or get(), and made() caps how many sourced
 * maps stay held, counting them in m_madeSourced.
 */
#include "framework/RowListModel.h"

RowListModel::RowListModel(QList<QByteArray> roles, QByteArray keyRole, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
    , m_keyRole(std::move(keyRole)) {
    for (const QByteArray &role : m_roles)
        m_roleKeys.append(QString::fromUtf8(role));
}

void RowListModel::setRows(const QList<QVariantMap> &rows) {
    const QString key = QString::fromUtf8(m_keyRole);
    QList<Row> given;
    given.reserve(rows.size());
    // The key is the row's value under the key role; a row without that role gets a null key.
    for (const QVariantMap &row : rows)
        given.append(Row{row.value(key), row, nullptr});
    setRows(std::move(given));
}

bool RowListModel::identical(const Row &a, const Row &b) {
    // A row handed back unchanged is the same source, or the same shared map.
    return a.source || b.source ? a.source == b.source : a.map.isSharedWith(b.map);
}

bool RowListModel::same(const Row &a, const Row &b) {
    // Beyond identity, two map rows are the same when their contents are equal; sourced rows count
    // as the same only through a shared source.
    return identical(a, b) || (!a.source && !b.source && a.map == b.map);
}

void RowListModel::setRows(QList<Row> rows) {
    const qsizetype common = std::min(rows.size(), m_rows.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (identical(rows[i], m_rows[i]))
            continue;
        // A differing row whose key changed means the order changed, so the whole list is swapped
        // in with one reset; e.g. old keys A,B against new B,A resets.
        if (rows[i].key != m_rows[i].key) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            emit countChanged();
            return;
        }
    }
    const qsizetype oldSize = m_rows.size();
    for (qsizetype i = 0; i < common; ++i) {
        if (!same(rows[i], m_rows[i])) {
            m_rows[i] = std::move(rows[i]);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    // By here every common position kept its key, so only rows past the old end are announced as
    // inserted, e.g. 3 shown and 5 given inserts rows 3 to 4.
    if (rows.size() > oldSize) {
        beginInsertRows({}, int(oldSize), int(rows.size() - 1));
        for (qsizetype i = oldSize; i < rows.size(); ++i)
            m_rows.append(std::move(rows[i]));
        endInsertRows();
        emit countChanged();
    } else if (rows.size() < oldSize) {
        beginRemoveRows({}, int(rows.size()), int(oldSize - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
        emit countChanged();
    }
}

const QVariantMap &RowListModel::made(qsizetype row) const {
    if (m_rows[row].source && m_rows[row].map.isEmpty()) {
        if (++m_madeSourced > keptMadeRows) {
            // Keep the rows around this one (where the view is), drop the rest.
            const qsizetype keep = keptMadeRows / 4;
            m_madeSourced = 1;
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                Row &r = m_rows[i];
                if (!r.source || r.map.isEmpty() || i == row)
                    continue;
                if (i < row - keep || i > row + keep)
                    r.map = {};
                else
                    ++m_madeSourced;
            }
        }
        m_rows[row].map = m_rows[row].source->make();
    }
    return m_rows[row].map;
}

QVariantMap RowListModel::get(int row) const {
    return row >= 0 && row < m_rows.size() ? made(row) : QVariantMap{};
}

int RowListModel::madeRows() const {
    int n = 0;
    for (const Row &r : m_rows)
        n += !r.source || !r.map.isEmpty();
    return n;
}

int RowListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const {
    const int r = index.row();
    // Roles are numbered from Qt::UserRole + 1 in the order given, as roleNames() lists them: role
    // Qt::UserRole + 3 reads the third role's key.
    const int roleIndex = role - Qt::UserRole - 1;
    if (r < 0 || r >= m_rows.size() || roleIndex < 0 || roleIndex >= m_roles.size())
        return {};
    return made(r).value(m_roleKeys[roleIndex]);
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}
