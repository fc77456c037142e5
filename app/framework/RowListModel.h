#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <memory>

/// Makes one row's map when the view first reads that row.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QVariantMap make() const = 0;
};

/// The QML face of a list in a page state. setRows() compares with the rows shown and reports
/// changed rows, appended rows or removed tail rows one by one; only a reordering resets the model.
/// A row is a map, or a source that makes the map the first time the view (or get()) reads the
/// row: a long list then costs only the rows on screen. Two sourced rows are the same row when
/// they share their source. At most `keptMadeRows` sourced rows keep their map: past that, the maps
/// of rows far from the one just read are dropped (made again when read again).
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Row {
        QVariant key;
        QVariantMap map;                         // the row, or empty until the source makes it
        std::shared_ptr<const RowSource> source; // null for a row given as a map
    };

    static constexpr int keptMadeRows = 256;

    /// `keyRole` names the role that identifies a row across updates.
    RowListModel(QList<QByteArray> roles, QByteArray keyRole, QObject *parent = nullptr);

    void setRows(const QList<QVariantMap> &rows);
    void setRows(QList<Row> rows);
    int count() const { return static_cast<int>(m_rows.size()); }
    Q_INVOKABLE QVariantMap get(int row) const;
    /// Rows whose map has been made (given as a map, or read since their source came).
    int madeRows() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    static bool identical(const Row &a, const Row &b);
    static bool same(const Row &a, const Row &b);
    const QVariantMap &made(qsizetype row) const;

    QList<QByteArray> m_roles;
    QList<QString> m_roleKeys;
    QByteArray m_keyRole;
    mutable QList<Row> m_rows; // a sourced row's map is made on first read
    mutable int m_madeSourced = 0;
};
