#include "common/Logger.h"

#include <QLoggingCategory>
#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcPomarel, "pomarel")

Logger &Logger::of(const QString &tag) {
    // Touched only on the UI thread, like every other process-wide value of App.
    static std::map<QString, std::unique_ptr<Logger>> cache;
    auto &slot = cache[tag];
    if (!slot)
        slot.reset(new Logger(tag));
    return *slot;
}

void Logger::log([[maybe_unused]] const QString &message) const {
#ifndef NDEBUG
    if (enabled)
        qCDebug(lcPomarel).noquote() << "[" + m_tag + "]" << message;
#endif
}
