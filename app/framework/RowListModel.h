#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>

/// The QML face of a list in a page state. setRows() compares with the rows shown and reports
/// changed rows, appended rows or removed tail rows one by one; only a reordering resets the model.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    /// `keyRole` names the role that identifies a row across updates.
    RowListModel(QList<QByteArray> roles, QByteArray keyRole, QObject *parent = nullptr);

    void setRows(const QList<QVariantMap> &rows);
    int count() const { return static_cast<int>(m_rows.size()); }
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QByteArray m_keyRole;
    QList<QVariantMap> m_rows;
};
