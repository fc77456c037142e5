// proxy_conf_helper: points the desktop's proxy settings at the local proxy, or hands them back.
//
//   proxy_conf_helper -v
//   proxy_conf_helper --mode global --port P [--privoxy-port H] [--network-service S]... [-x HOST]...
//   proxy_conf_helper --mode off [--if-port P] [--network-service S]... [-x HOST]...
//
// GNOME (and every desktop that follows org.gnome.system.proxy) through GIO's GSettings in this
// process, read back after a sync; KDE Plasma 5 and 6 through kioslaverc [Proxy Settings], edited
// in place, plus the D-Bus signal KIO reparses its configuration on. Network services are a macOS
// notion: on Linux the desktop has one proxy setting, so they are accepted and ignored.
//
// Before the first change the user's own values are saved in the data folder
// ("desktop-proxy.backup", 0600; TARVIX_DATA_DIR, else ~/.local/share/com.tarvix.macos10921)
// together with the values we wrote. "--mode off" puts back every key that still holds our value
// and keeps whatever the user changed meanwhile, then drops the backup. Without a backup, "off"
// changes nothing, except with "--if-port P": a setting that still points at 127.0.0.1:P is
// switched off (a session of an older helper left it behind).
//
// Exit status: 0 done, 1 a desktop refused the change (or the backup could not be written),
// 2 bad arguments, 3 no GNOME or KDE proxy settings on this system, 4 GNOME's settings need a
// desktop session (D-Bus session bus) and there is none. 3 and 4 print a line for the user.
#define G_SETTINGS_ENABLE_BACKEND
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *version = "1.7.0";
constexpr const char *loopback = "127.0.0.1";
constexpr const char *backupName = "desktop-proxy.backup";

enum Exit { Done = 0, Refused = 1, BadArguments = 2, NoDesktop = 3, NoSession = 4 };

struct Options {
    std::string mode;
    int port = 0;
    int privoxyPort = 0;
    int ifPort = 0;
    std::vector<std::string> exceptions;
};

bool parsePort(const std::string &text, int &out) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= 1 && out <= 65535;
}

std::string envOr(const char *name, const std::string &fallback) {
    const char *value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string home() {
    return envOr("HOME", ".");
}

struct GLibDeleter {
    void operator()(GSettings *p) const { g_object_unref(p); }
    void operator()(GVariant *p) const { g_variant_unref(p); }
    void operator()(gchar *p) const { g_free(p); }
    void operator()(GError *p) const { g_error_free(p); }
    void operator()(GKeyFile *p) const { g_key_file_free(p); }
    void operator()(GSettingsSchema *p) const { g_settings_schema_unref(p); }
    void operator()(GSettingsSchemaKey *p) const { g_settings_schema_key_unref(p); }
};
using Settings = std::unique_ptr<GSettings, GLibDeleter>;
using Variant = std::unique_ptr<GVariant, GLibDeleter>;
using Text = std::unique_ptr<gchar, GLibDeleter>;
using Error = std::unique_ptr<GError, GLibDeleter>;
using KeyFile = std::unique_ptr<GKeyFile, GLibDeleter>;

/// GVariant text of a value; a floating value (just built) is consumed, any other borrowed.
std::string printed(GVariant *value) {
    Variant held(g_variant_ref_sink(value));
    return Text(g_variant_print(held.get(), FALSE)).get();
}

// ---- The session bus, shared by GNOME's dconf and KDE's change signal -----------------------

/// Connects only to a bus that exists: no autolaunch of a new bus from here.
GDBusConnection *sessionBus() {
    static bool tried = false;
    static GDBusConnection *bus = nullptr;
    if (tried)
        return bus;
    tried = true;
    const std::string runtimeBus = envOr("XDG_RUNTIME_DIR", "") + "/bus";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") &&
        (runtimeBus == "/bus" || access(runtimeBus.c_str(), F_OK) != 0))
        return nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

// ---- The backup: the user's values and ours, per desktop -------------------------------------

/// One setting we change: its key, the user's value before we touched it (none: the user had
/// not set it, the default applied) and the value we wrote.
struct Saved {
    std::optional<std::string> original;
    std::string ours;
};
using SavedGroup = std::map<std::string, Saved>;

class Backup {
public:
    explicit Backup(std::string path)
        : m_path(std::move(path)) {}

    const std::string &path() const { return m_path; }

    /// False when a backup exists and cannot be read.
    bool load() {
        if (access(m_path.c_str(), F_OK) != 0)
            return errno == ENOENT;
        KeyFile file(g_key_file_new());
        if (!g_key_file_load_from_file(file.get(), m_path.c_str(), G_KEY_FILE_NONE, nullptr))
            return false;
        gsize groupCount = 0;
        gchar **groups = g_key_file_get_groups(file.get(), &groupCount);
        for (gsize g = 0; g < groupCount; ++g) {
            gsize keyCount = 0;
            gchar **keys = g_key_file_get_keys(file.get(), groups[g], &keyCount, nullptr);
            for (gsize k = 0; keys && k < keyCount; ++k) {
                const std::string key = keys[k];
                const bool isOurs = key.rfind("ours:", 0) == 0;
                if (!isOurs && key.rfind("original:", 0) != 0)
                    continue;
                Text value(g_key_file_get_string(file.get(), groups[g], keys[k], nullptr));
                if (!value)
                    continue;
                Saved &saved = m_groups[groups[g]][key.substr(key.find(':') + 1)];
                if (isOurs)
                    saved.ours = value.get();
                else
                    saved.original = value.get();
            }
            g_strfreev(keys);
        }
        g_strfreev(groups);
        return true;
    }

    SavedGroup *group(const std::string &name) {
        auto it = m_groups.find(name);
        return it == m_groups.end() ? nullptr : &it->second;
    }
    void setGroup(const std::string &name, SavedGroup group) { m_groups[name] = std::move(group); }
    void dropGroup(const std::string &name) { m_groups.erase(name); }

    /// Written whole, durably and atomically, mode 0600; an empty backup is removed.
    bool save() const {
        if (m_groups.empty())
            return std::remove(m_path.c_str()) == 0 || errno == ENOENT;
        KeyFile file(g_key_file_new());
        for (const auto &[group, entries] : m_groups) {
            for (const auto &[key, saved] : entries) {
                if (saved.original)
                    g_key_file_set_string(file.get(), group.c_str(), ("original:" + key).c_str(),
                                          saved.original->c_str());
                g_key_file_set_string(file.get(), group.c_str(), ("ours:" + key).c_str(), saved.ours.c_str());
            }
        }
        gsize length = 0;
        Text data(g_key_file_to_data(file.get(), &length, nullptr));
        const std::string folder = m_path.substr(0, m_path.rfind('/'));
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
            return false;
        return g_file_set_contents_full(
            m_path.c_str(), data.get(), gssize(length),
            GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600,
            nullptr);
    }

private:
    std::string m_path;
    std::map<std::string, SavedGroup> m_groups;
};

/// What a desktop backend offers: read the settings we touch, write a set of them, read back.
/// Values travel as text: GVariant text for GNOME, the raw entry for KDE; none means "unset".
using Values = std::map<std::string, std::optional<std::string>>;

enum class Reach { Ready, Absent, NoSession };

/// Takes the desktop to `wanted`, saving the user's values first (kept from an earlier backup
/// for every key that still holds what we wrote then).
template <typename Desktop>
bool applyGlobal(Desktop &desktop, Backup &backup, const std::map<std::string, std::string> &wanted) {
    const Values current = desktop.read();
    const SavedGroup *earlier = backup.group(Desktop::name);
    SavedGroup next;
    for (const auto &[key, value] : wanted) {
        const auto now = current.count(key) ? current.at(key) : std::nullopt;
        Saved saved{desktop.userValue(key), value};
        if (earlier && earlier->count(key) && now && desktop.same(key, *now, earlier->at(key).ours))
            saved.original = earlier->at(key).original;
        next[key] = saved;
    }
    backup.setGroup(Desktop::name, next);
    if (!backup.save()) {
        std::cerr << Desktop::name << ": cannot save the current settings to " << backup.path()
                  << "; nothing changed\n";
        return false;
    }
    Values values;
    for (const auto &[key, value] : wanted)
        values[key] = value;
    return desktop.write(values);
}

/// Puts back the user's value of every key that still holds ours; the rest is the user's now.
template <typename Desktop> bool restore(Desktop &desktop, Backup &backup) {
    const SavedGroup *saved = backup.group(Desktop::name);
    if (!saved)
        return true;
    const Values current = desktop.read();
    Values values;
    for (const auto &[key, entry] : *saved) {
        const auto now = current.count(key) ? current.at(key) : std::nullopt;
        if (now && desktop.same(key, *now, entry.ours))
            values[key] = entry.original;
    }
    if (!values.empty() && !desktop.write(values))
        return false;
    backup.dropGroup(Desktop::name);
    return true;
}

/// Every key written holds its new value, every key reset has no value of the user's.
template <typename Desktop> bool readsBack(Desktop &desktop, const Values &values) {
    for (const auto &[key, value] : values) {
        const auto now = desktop.userValue(key);
        if (value ? !now || !desktop.same(key, *now, *value) : now.has_value()) {
            std::cerr << Desktop::name << ": " << key << " did not take the new value\n";
            return false;
        }
    }
    return true;
}

// ---- GNOME ------------------------------------------------------------------------------------

class Gnome {
public:
    static constexpr const char *name = "gnome";
    static constexpr const char *root = "org.gnome.system.proxy";

    /// Ready when the proxy schemas are installed and their store is reachable: dconf needs the
    /// session bus (without it, writes vanish silently); a memory store would forget at exit.
    static Reach reach(std::optional<Gnome> &out) {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source)
            return Reach::Absent;
        Gnome gnome;
        for (const char *schemaId : schemaIds) {
            std::unique_ptr<GSettingsSchema, GLibDeleter> schema(
                g_settings_schema_source_lookup(source, schemaId, TRUE));
            if (!schema)
                return Reach::Absent;
            gnome.m_schemas[schemaId] = std::move(schema);
        }
        GSettingsBackend *store = g_settings_backend_get_default();
        const std::string backend = G_OBJECT_TYPE_NAME(store);
        g_object_unref(store);
        if (backend == "GMemorySettingsBackend" || backend == "GNullSettingsBackend")
            return Reach::NoSession;
        if (backend == "DConfSettingsBackend" && !sessionBus())
            return Reach::NoSession;
        for (const char *schemaId : schemaIds)
            gnome.m_settings[schemaId] = Settings(g_settings_new(schemaId));
        for (const auto &[path, value] : globalValues(Options{.port = 1}))
            if (!gnome.keyInfo(path))
                return Reach::Absent; // a schema without the keys we set
        out = std::move(gnome);
        return Reach::Ready;
    }

    static std::map<std::string, std::string> globalValues(const Options &o) {
        const std::string http = o.privoxyPort ? loopback : "";
        std::vector<const char *> hosts;
        for (const std::string &host : o.exceptions)
            hosts.push_back(host.c_str());
        hosts.push_back(nullptr);
        return {{"org.gnome.system.proxy.socks/host", quoted(loopback)},
                {"org.gnome.system.proxy.socks/port", std::to_string(o.port)},
                {"org.gnome.system.proxy.http/host", quoted(http)},
                {"org.gnome.system.proxy.http/port", std::to_string(o.privoxyPort)},
                {"org.gnome.system.proxy.https/host", quoted(http)},
                {"org.gnome.system.proxy.https/port", std::to_string(o.privoxyPort)},
                {"org.gnome.system.proxy/ignore-hosts", printed(g_variant_new_strv(hosts.data(), -1))},
                {"org.gnome.system.proxy/mode", quoted("manual")}};
    }

    /// The current value of every key we may change, as GVariant text.
    Values read() {
        Values values;
        for (const auto &[path, value] : globalValues(Options{.port = 1})) {
            Variant now(g_settings_get_value(settings(path), key(path).c_str()));
            values[path] = printed(now.get());
        }
        return values;
    }

    /// The value the user set, none while the default applies.
    std::optional<std::string> userValue(const std::string &path) {
        Variant user(g_settings_get_user_value(settings(path), key(path).c_str()));
        return user ? std::optional(printed(user.get())) : std::nullopt;
    }

    /// Compared as values of the key's type, so '' and "" or 0 and 00 are the same.
    bool same(const std::string &path, const std::string &a, const std::string &b) const {
        Variant va(parse(path, a));
        Variant vb(parse(path, b));
        return va && vb ? g_variant_equal(va.get(), vb.get()) : a == b;
    }

    /// One change set per schema, the children before the mode, synced, then read back here.
    bool write(const Values &values) {
        for (auto &[schema, settings] : m_settings)
            g_settings_delay(settings.get());
        for (const auto &[path, value] : values) {
            if (!value) {
                g_settings_reset(settings(path), key(path).c_str());
                continue;
            }
            Variant parsed(parse(path, *value));
            if (!parsed || !g_settings_set_value(settings(path), key(path).c_str(), parsed.get())) {
                std::cerr << "GNOME: cannot set " << path << " to " << *value << "\n";
                for (auto &[schema, settings] : m_settings)
                    g_settings_revert(settings.get());
                return false;
            }
        }
        for (const char *schemaId : {"org.gnome.system.proxy.socks", "org.gnome.system.proxy.http",
                                     "org.gnome.system.proxy.https", root})
            g_settings_apply(m_settings.at(schemaId).get());
        g_settings_sync();

        return readsBack(*this, values);
    }

    bool pointsAt(int port) {
        const Values now = read();
        const auto is = [&](const char *path, const std::string &value) {
            return same(path, *now.at(path), value);
        };
        return is("org.gnome.system.proxy/mode", quoted("manual")) &&
               is("org.gnome.system.proxy.socks/host", quoted(loopback)) &&
               is("org.gnome.system.proxy.socks/port", std::to_string(port));
    }

    bool switchOff() { return write({{"org.gnome.system.proxy/mode", quoted("none")}}); }

private:
    static constexpr const char *schemaIds[] = {
        root, "org.gnome.system.proxy.socks", "org.gnome.system.proxy.http", "org.gnome.system.proxy.https"};

    static std::string quoted(const std::string &text) { return printed(g_variant_new_string(text.c_str())); }
    static std::string key(const std::string &path) { return path.substr(path.find('/') + 1); }
    GSettings *settings(const std::string &path) const {
        return m_settings.at(path.substr(0, path.find('/'))).get();
    }

    using KeyInfo = std::unique_ptr<GSettingsSchemaKey, GLibDeleter>;

    /// The key's description, or null when this schema has no such key.
    KeyInfo keyInfo(const std::string &path) const {
        const auto schema = m_schemas.find(path.substr(0, path.find('/')));
        if (schema == m_schemas.end() || !g_settings_schema_has_key(schema->second.get(), key(path).c_str()))
            return nullptr;
        return KeyInfo(g_settings_schema_get_key(schema->second.get(), key(path).c_str()));
    }

    GVariant *parse(const std::string &path, const std::string &text) const {
        const KeyInfo info = keyInfo(path);
        return info ? g_variant_parse(g_settings_schema_key_get_value_type(info.get()), text.c_str(), nullptr,
                                      nullptr, nullptr)
                    : nullptr;
    }

    std::map<std::string, std::unique_ptr<GSettingsSchema, GLibDeleter>> m_schemas;
    std::map<std::string, Settings> m_settings;
};

// ---- KDE --------------------------------------------------------------------------------------

/// kioslaverc, read and written by us (no kwriteconfig5 child per key). The file keeps its mode,
/// a symlink keeps pointing where it did (its target is replaced), and every line outside the
/// keys we change stays byte for byte.
class Kde {
public:
    static constexpr const char *name = "kde";

    static Reach reach(std::optional<Kde> &out) {
        const std::string desktops = envOr("XDG_CURRENT_DESKTOP", "");
        const bool session = desktops.find("KDE") != std::string::npos || std::getenv("KDE_FULL_SESSION");
        const std::string file = envOr("XDG_CONFIG_HOME", home() + "/.config") + "/kioslaverc";
        if (!session && access(file.c_str(), F_OK) != 0)
            return Reach::Absent;
        out = Kde(file);
        return Reach::Ready;
    }

    static std::map<std::string, std::string> globalValues(const Options &o) {
        std::string noProxy;
        for (std::size_t i = 0; i < o.exceptions.size(); ++i)
            noProxy += (i ? "," : "") + escaped(o.exceptions[i]);
        const std::string http = o.privoxyPort ? "http://127.0.0.1 " + std::to_string(o.privoxyPort) : "";
        return {{"ProxyType", "1"},
                {"socksProxy", "socks://127.0.0.1 " + std::to_string(o.port)},
                {"httpProxy", http},
                {"httpsProxy", http},
                {"NoProxyFor", noProxy}};
    }

    Values read() const {
        Values values;
        std::vector<std::string> lines;
        if (!readLines(lines))
            return values;
        bool inGroup = false;
        for (const std::string &line : lines) {
            if (isHeader(line)) {
                inGroup = isOurGroup(line);
                continue;
            }
            const auto eq = line.find('=');
            if (inGroup && eq != std::string::npos)
                values[trimmed(line.substr(0, eq))] = line.substr(eq + 1);
        }
        return values;
    }

    std::optional<std::string> userValue(const std::string &key) const {
        const Values now = read();
        const auto it = now.find(key);
        return it == now.end() ? std::nullopt : it->second;
    }

    bool same(const std::string &, const std::string &a, const std::string &b) const {
        return trimmed(a) == trimmed(b);
    }

    bool write(const Values &values) {
        std::vector<std::string> lines;
        if (!readLines(lines)) {
            std::cerr << "KDE: cannot read " << m_file << "\n";
            return false;
        }
        for (const std::string &line : lines)
            if (isHeader(line) && isOurGroup(line) && line.find("[$i]") != std::string::npos) {
                std::cerr << "KDE: the proxy settings in " << m_file << " are locked by the administrator\n";
                return false;
            }
        if (!replaceFile(edited(lines, values)))
            return false;
        notify();
        return readsBack(*this, values);
    }

    bool pointsAt(int port) {
        const Values now = read();
        const auto type = now.find("ProxyType");
        const auto socks = now.find("socksProxy");
        return type != now.end() && type->second && trimmed(*type->second) == "1" && socks != now.end() &&
               socks->second && trimmed(*socks->second) == "socks://127.0.0.1 " + std::to_string(port);
    }

    bool switchOff() { return write({{"ProxyType", "0"}}); }

private:
    explicit Kde(std::string file)
        : m_file(std::move(file)) {}

    static constexpr const char *group = "[Proxy Settings]";

    static bool isHeader(const std::string &line) { return !line.empty() && line[0] == '['; }
    static bool isOurGroup(const std::string &line) { return line.rfind(group, 0) == 0; }
    static std::string trimmed(const std::string &s) {
        const auto first = s.find_first_not_of(" \t");
        const auto last = s.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    }
    /// KConfig's escapes for a value we write (backslashes; the rest of our values is plain).
    static std::string escaped(const std::string &s) {
        std::string out;
        for (char c : s)
            out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out;
    }

    bool readLines(std::vector<std::string> &lines) const {
        std::ifstream in(m_file);
        if (!in)
            return errno == ENOENT;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return !in.bad();
    }

    /// The group's keys set, added or removed in place; the group is appended when missing.
    static std::vector<std::string> edited(const std::vector<std::string> &lines, const Values &values) {
        Values pending = values;
        std::vector<std::string> out;
        bool inGroup = false;
        bool sawGroup = false;
        const auto flush = [&] {
            for (const auto &[key, value] : pending)
                if (value)
                    out.push_back(key + '=' + *value);
            pending.clear();
        };
        for (const std::string &line : lines) {
            if (isHeader(line)) {
                if (inGroup)
                    flush();
                inGroup = line == group;
                sawGroup = sawGroup || inGroup;
                out.push_back(line);
                continue;
            }
            const auto eq = line.find('=');
            if (inGroup && eq != std::string::npos) {
                auto it = pending.find(trimmed(line.substr(0, eq)));
                if (it != pending.end()) {
                    if (it->second)
                        out.push_back(it->first + '=' + *it->second);
                    pending.erase(it);
                    continue;
                }
            }
            out.push_back(line);
        }
        if (inGroup)
            flush();
        bool anyLeft = false;
        for (const auto &[key, value] : pending)
            anyLeft = anyLeft || value.has_value();
        if (!sawGroup && anyLeft) {
            if (!out.empty() && !out.back().empty())
                out.emplace_back();
            out.emplace_back(group);
            flush();
        }
        return out;
    }

    /// Writes beside the real file (a symlink's target) and renames over it, with its mode.
    bool replaceFile(const std::vector<std::string> &lines) const {
        std::string target = m_file;
        char resolved[PATH_MAX];
        if (realpath(m_file.c_str(), resolved))
            target = resolved;
        else if (errno != ENOENT) {
            std::cerr << "KDE: cannot resolve " << m_file << ": " << std::strerror(errno) << "\n";
            return false;
        } else {
            struct stat link {};
            if (lstat(m_file.c_str(), &link) == 0) { // a symlink to nowhere: not ours to replace
                std::cerr << "KDE: " << m_file << " points to a missing file\n";
                return false;
            }
            g_mkdir_with_parents(target.substr(0, target.rfind('/')).c_str(), 0700);
        }
        struct stat info {};
        const mode_t mode = stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0600;
        std::string text;
        for (const std::string &line : lines)
            text += line + '\n';
        std::string tmp = target + ".XXXXXX";
        const int fd = mkstemp(tmp.data());
        if (fd < 0) {
            std::cerr << "KDE: cannot write beside " << target << ": " << std::strerror(errno) << "\n";
            return false;
        }
        bool ok = fchmod(fd, mode) == 0;
        for (std::size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            ok = n > 0;
            done += ok ? std::size_t(n) : 0;
        }
        ok = ok && fsync(fd) == 0;
        ok = (close(fd) == 0) && ok;
        ok = ok && std::rename(tmp.c_str(), target.c_str()) == 0;
        if (!ok) {
            std::cerr << "KDE: cannot replace " << target << ": " << std::strerror(errno) << "\n";
            std::remove(tmp.c_str());
        }
        return ok;
    }

    /// KIO (Plasma 5 and 6) rereads its proxy settings on this signal; without a session bus
    /// programs see the change when they next start.
    static void notify() {
        GDBusConnection *bus = sessionBus();
        if (!bus)
            return;
        g_dbus_connection_emit_signal(bus, nullptr, "/KIO/Scheduler", "org.kde.KIO.Scheduler",
                                      "reparseSlaveConfiguration", g_variant_new("(s)", ""), nullptr);
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }

    std::string m_file;
};

int usage(const std::string &why) {
    std::cerr << "proxy_conf_helper: " << why << "\n"
              << "usage: proxy_conf_helper -v | --mode global --port P [--privoxy-port H] [-x HOST]... | "
                 "--mode off [--if-port P] [-x HOST]...\n";
    return BadArguments;
}

std::string backupPath() {
    const std::string dataHome = envOr("XDG_DATA_HOME", home() + "/.local/share");
    return envOr("TARVIX_DATA_DIR", dataHome + "/com.tarvix.macos10921") + '/' + backupName;
}

/// The user is told what to do by hand when no desktop setting could be reached.
void tellUser(const Options &o, Exit why) {
    if (why == NoSession)
        std::cout << "没有桌面会话（D-Bus 会话总线），无法设置 GNOME 系统代理。";
    else
        std::cout << "未检测到 GNOME 或 KDE 桌面，无法自动设置系统代理。";
    if (o.mode == "global") {
        std::cout << "请手动把系统代理设为 SOCKS5 127.0.0.1:" << o.port;
        if (o.privoxyPort)
            std::cout << "，HTTP 127.0.0.1:" << o.privoxyPort;
        std::cout << '\n';
    } else {
        std::cout << "系统代理未改动。\n";
    }
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-v" || args[0] == "--version")) {
        std::cout << version << '\n';
        return Done;
    }
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (i + 1 >= args.size())
            return usage("missing value after " + a);
        const std::string &value = args[++i];
        if (a == "--mode")
            o.mode = value;
        else if (a == "--port" && parsePort(value, o.port))
            continue;
        else if (a == "--privoxy-port" && parsePort(value, o.privoxyPort))
            continue;
        else if (a == "--if-port" && parsePort(value, o.ifPort))
            continue;
        else if (a == "--network-service")
            continue;
        else if (a == "-x" && !value.empty() && std::none_of(value.begin(), value.end(), [](unsigned char c) {
                     return c < 0x20 || c == 0x7f || c == ',';
                 }))
            o.exceptions.push_back(value);
        else
            return usage("bad argument " + a + " " + value);
    }
    if (o.mode != "global" && o.mode != "off")
        return usage("--mode must be global or off");
    if (o.mode == "global" && o.port == 0)
        return usage("--mode global needs --port");

    std::optional<Gnome> gnome;
    std::optional<Kde> kde;
    const Reach gnomeReach = Gnome::reach(gnome);
    const Reach kdeReach = Kde::reach(kde);
    if (!gnome && !kde) {
        const Exit why =
            gnomeReach == Reach::NoSession || kdeReach == Reach::NoSession ? NoSession : NoDesktop;
        tellUser(o, why);
        return why;
    }

    Backup backup(backupPath());
    if (!backup.load()) {
        // A damaged backup is kept aside for a person to look at; the rest goes on without it.
        const std::string aside = backup.path() + ".corrupt";
        if (std::rename(backup.path().c_str(), aside.c_str()) != 0) {
            std::cerr << "cannot read " << backup.path() << "; nothing changed\n";
            return Refused;
        }
        std::cerr << "cannot read " << backup.path() << "; moved to " << aside << "\n";
        backup = Backup(backupPath());
    }
    bool ok = true;
    const auto handle = [&](auto &desktop) {
        using Desktop = std::decay_t<decltype(desktop)>;
        bool done = true;
        if (o.mode == "global")
            done = applyGlobal(desktop, backup, Desktop::globalValues(o));
        else if (backup.group(Desktop::name))
            done = restore(desktop, backup) && backup.save();
        else if (o.ifPort && desktop.pointsAt(o.ifPort))
            done = desktop.switchOff();
        if (!done) {
            std::cerr << Desktop::name << ": the proxy setting did not take effect\n";
            ok = false;
        }
    };
    if (gnome)
        handle(*gnome);
    if (kde)
        handle(*kde);
    if (gnomeReach == Reach::NoSession)
        std::cerr << "gnome: no desktop session bus, its proxy setting was left as it is\n";
    return ok ? Done : Refused;
}
