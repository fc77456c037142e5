/*
 * Turns start at login on and off through a freedesktop autostart entry. entryPath() picks the
 * file, setEnabled() writes or removes it, and isEnabled() reads it back through entryValue(). The
 * command comes from exec(): the constructor's command, else the installed menu entry's Exec
 * without field codes, else this executable written as one Exec argument. The entry is written
 * with QSaveFile, so a failed write leaves any earlier entry in place.
 */
#include "host/LinuxAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcAutostart, "tarvix.autostart")

// Desktop entry values escape these; Exec arguments that hold a reserved character are quoted.
QString escapeValue(QString text) {
    // Only backslashes are doubled. Quoting has already been done by execArgument(), and its
    // backslashes are doubled here again, so a command "/opt/a\\b" ends up with four backslashes
    // in the file.
    return text.replace('\\', QStringLiteral("\\\\"));
}

// Reverses the desktop-entry escapes: "\s" becomes a space, and "\n", "\t", "\r" become their
// control characters. Any other escaped character stands for itself, so "\\" becomes "\". A lone
// trailing backslash is kept as it is.
QString unescapeValue(const QString &text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == 's'   ? QChar(' ')
               : next == 'n' ? QChar('\n')
               : next == 't' ? QChar('\t')
               : next == 'r' ? QChar('\r')
                             : next;
    }
    return out;
}

QString readText(const QString &path) {
    QFile file(path);
    // An entry is a few hundred bytes; anything far larger is not one of ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

LinuxAutostart::LinuxAutostart(QString appId, QString exec, QString configDir)
    : m_appId(std::move(appId))
    , m_exec(std::move(exec))
    , m_configDir(std::move(configDir)) {}

QString LinuxAutostart::entryPath() const {
    // The folder is looked up on every call, so a change of TARVIX_CONFIG_DIR takes effect at
    // once. With it set to /tmp/demo, the path is /tmp/demo/autostart/<appId>.desktop.
    QString config = m_configDir;
    if (config.isEmpty())
        config = qEnvironmentVariable("TARVIX_CONFIG_DIR");
    if (config.isEmpty())
        config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + m_appId + QStringLiteral(".desktop");
}

QString LinuxAutostart::entryValue(const QString &text, const QString &key) {
    // Lines before the first group header, and lines in any other group, are ignored. The first
    // matching key wins.
    bool inMain = false;
    for (const QString &raw : text.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // `eq > 0` skips lines that begin with '='. Keys must match exactly, so "Name[de]" never
        // matches "Name".
        if (eq > 0 && line.left(eq).trimmed() == key)
            return unescapeValue(line.mid(eq + 1).trimmed());
    }
    return {};
}

QString LinuxAutostart::installedExec(const QString &appId) {
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, appId + QStringLiteral(".desktop"));
    if (path.isEmpty())
        return {};
    QString exec = entryValue(readText(path), QStringLiteral("Exec"));
    // Field codes stand for files or addresses a launcher passes; a login start passes none.
    static const QRegularExpression fieldCode(QStringLiteral("\\s*%[fFuUdDnNickvm]"));
    exec.remove(fieldCode);
    return exec.trimmed();
}

QString LinuxAutostart::execArgument(const QString &path) {
    for (const QChar c : path) {
        // A control character, such as a line break, cannot be carried on an Exec line, so the
        // whole path is refused.
        if (c.category() == QChar::Other_Control)
            return {};
    }
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    QString arg = path;
    // A single '%' would start a field code, so it is doubled first.
    arg.replace('%', QStringLiteral("%%"));
    // A path without reserved characters goes through bare, for example "/usr/bin/app". "/opt/My
    // App/app" instead becomes "\"/opt/My App/app\"", with '"', '`', '$' and '\' escaped by a
    // backslash inside the quotes.
    if (std::none_of(arg.cbegin(), arg.cend(), [](QChar c) { return reserved.contains(c); }))
        return arg;
    QString quoted;
    for (const QChar c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return '"' + quoted + '"';
}

QString LinuxAutostart::exec() const {
    if (!m_exec.isEmpty())
        return m_exec;
    const QString installed = installedExec(m_appId);
    return installed.isEmpty() ? execArgument(QCoreApplication::applicationFilePath()) : installed;
}

bool LinuxAutostart::isEnabled() const {
    const QString text = readText(entryPath());
    // An entry without a command starts nothing; the desktops switch one off without removing it.
    return !entryValue(text, QStringLiteral("Exec")).isEmpty() &&
           entryValue(text, QStringLiteral("Hidden")) != QLatin1String("true") &&
           entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

bool LinuxAutostart::setEnabled(bool on) {
    const QString path = entryPath();
    if (!on) {
        // An entry that is already missing counts as switched off.
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        qCWarning(lcAutostart, "cannot remove %s", qPrintable(path));
        return false;
    }
    const QString command = exec();
    // An empty command would give an entry that starts nothing, which isEnabled() would read as
    // off, so no entry is written.
    if (command.isEmpty()) {
        qCWarning(lcAutostart, "no command line to start this program with");
        return false;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Pomarel\n"
                                        "Exec=%1 --minimized\n"
                                        "Icon=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(command), m_appId);
    // The autostart folder may not exist yet on a fresh account.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcAutostart, "cannot create the folder of %s", qPrintable(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcAutostart, "cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}
