/*
 * Holds the host's settings as a QVariantMap loaded from an indented JSON file, with registered
 * defaults answering for keys that have no stored value. Reads go through value(), which the typed
 * getters convert. Writes go through setValues(), which saves the whole map only when something
 * changed or an earlier save failed.
 */
#include "host/HostPreferences.h"

#include <QJsonObject>

HostPreferences::HostPreferences(QString path)
    : m_file(std::move(path), QJsonDocument::Indented)
    , m_values(m_file.load().toVariantMap()) {}

QVariantMap HostPreferences::defaults() {
    return {
        {QStringLiteral("MainProxyOn"), false},
        {QStringLiteral("MainProxyRunningMode"), 0},
        {QStringLiteral("LocalSocks5.ListenPort"), 10793},
        {QStringLiteral("LocalSocks5.ListenAddress"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("LocalSocks5.Timeout"), 60},
        {QStringLiteral("LocalSocks5.EnableUDPRelay"), false},
        {QStringLiteral("LocalSocks5.EnableVerboseMode"), false},
        {QStringLiteral("LocalHTTP.ListenAddress"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("LocalHTTP.ListenPort"), 10792},
        {QStringLiteral("LocalHTTPOn"), false},
        {QStringLiteral("LocalHTTP.FollowGlobal"), true},
        {QStringLiteral("PacServer.ListenPort"), 10794},
        {QStringLiteral("GFWListURL"),
         QStringLiteral("https://raw.githubusercontent.com/gfwlist/gfwlist/master/gfwlist.txt")},
        {QStringLiteral("AutoConfigureNetworkServices"), false},
        {QStringLiteral("ProxyExceptions"),
         QStringLiteral("127.0.0.1, 192.168.0.0/16, 10.0.0.0/8, 17.0.0.0/8, 172.16.0.0/12, 100.64.0.0/10, "
                        "224.0.0.0/4, FE80::/64, ::1, FD00::/8, localhost, local, test")},
    };
}

void HostPreferences::registerDefaults(const QVariantMap &defaults) {
    // Registering a key again replaces its default; stored values are untouched.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariant HostPreferences::value(const QString &key) const {
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_defaults.value(key);
}

QString HostPreferences::stringValue(const QString &key) const {
    const QVariant v = value(key);
    // Only a string value is returned; a number stored under a text key reads as empty.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

qint64 HostPreferences::intValue(const QString &key, qint64 fallback) const {
    bool ok = false;
    const QVariant v = value(key);
    // When the value does not convert to an integer directly, it is tried as a double and
    // truncated toward zero; otherwise fallback is returned.
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : fallback;
}

bool HostPreferences::boolValue(const QString &key) const {
    return value(key).toBool();
}

bool HostPreferences::setValue(const QString &key, const QVariant &value) {
    return setValues({{key, value}});
}

bool HostPreferences::setValues(const QVariantMap &values) {
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto stored = m_values.constFind(it.key());
        // Only stored values are compared, so setting a key to its default still writes it once.
        if (stored != m_values.constEnd() && *stored == *it)
            continue;
        m_values.insert(it.key(), it.value());
        changed = true;
    }
    // Every start sets the same ports again: the file (two synced writes) is rewritten only when
    // a value changed, or when the last write failed and memory still holds what disk lacks.
    if (!changed && !m_unsaved)
        return true;
    return save();
}

bool HostPreferences::save() {
    // m_unsaved records the failure so that a later setValues() with nothing changed retries the
    // write.
    m_unsaved = !m_file.save(QJsonObject::fromVariantMap(m_values));
    return !m_unsaved;
}
