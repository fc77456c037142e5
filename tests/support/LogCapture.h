/*
 * Captures Qt log messages into a list while an instance lives. The constructor points a shared
 * static at its own list and installs a handler that appends every message, whatever its type. The
 * destructor puts back the earlier handler.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>
#include <algorithm>

/// Collects what the loggers write while a test runs (one capture at a time).
struct LogCapture {
    LogCapture() {
        s_lines = &lines;
        // Captureless so it converts to a QtMessageHandler, which is why it reaches the list
        // through the static.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            if (s_lines)
                *s_lines << msg;
        });
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool has(const QString &part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(part); });
    }
    QString joined() const { return lines.join('\n'); }
    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous;
};
