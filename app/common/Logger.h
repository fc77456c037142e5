#pragma once

#include <QString>

/// A logger per tag (a module path such as "/common/Global"). Debug builds write "[tag] message"
/// to the "pomarel" logging category; release builds write nothing. Never pass a password or token.
class Logger {
public:
    /// The logger of that tag: created on first use, then the same object.
    static Logger &of(const QString &tag);

    void log(const QString &message) const;
    void operator()(const QString &message) const { log(message); }

    const QString &tag() const { return m_tag; }
    bool enabled = true;

private:
    explicit Logger(QString tag)
        : m_tag(std::move(tag)) {}
    QString m_tag;
};
