#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Preferences;

/// The node, user and system settings groups, each a JSON object under its preference key,
/// with built-in defaults and an in-memory cache filled by the setters.
class Settings {
public:
    explicit Settings(Preferences &preferences);

    QVariantMap getNode() const { return readGroup(m_node); }
    QVariant getNode(const QString &key) const { return get(m_node, key); }
    void setNode(const QString &key, const QVariant &value) { set(m_node, key, value); }

    QVariantMap getUser() const { return readGroup(m_user); }
    QVariant getUser(const QString &key) const { return get(m_user, key); }
    void setUser(const QString &key, const QVariant &value) { set(m_user, key, value); }

    QVariantMap getSystem() const { return readGroup(m_system); }
    QVariant getSystem(const QString &key) const { return get(m_system, key); }
    void setSystem(const QString &key, const QVariant &value) { set(m_system, key, value); }

    /// Forgets the caches (after the whole store was cleared).
    void clearCaches();

    /// Damaged texts kept aside per key at the most ("<key>.corrupt", "<key>.corrupt.2", ...).
    static constexpr int maxCorruptCopies = 5;

    /// Reads a JSON object kept under `key`. A text that is not a JSON object reads as empty, is
    /// logged, and is copied once to "<key>.corrupt" so the next write cannot lose it; a different
    /// damaged text found later goes to the next free "<key>.corrupt.N".
    static QVariantMap readObject(Preferences &preferences, const QString &key);
    static bool writeObject(Preferences &preferences, const QString &key, const QVariantMap &map);

private:
    static void keepCorruptCopy(Preferences &preferences, const QString &key, const QString &text);

    struct Group {
        QString preferenceKey;
        QVariantMap defaults;
        QVariantMap cache;
    };
    QVariantMap readGroup(const Group &group) const;
    QVariant get(const Group &group, const QString &key) const;
    void set(Group &group, const QString &key, const QVariant &value);

    Preferences &m_preferences;
    Group m_node;
    Group m_user;
    Group m_system;
};
