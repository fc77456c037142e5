// proxy_conf_helper: points the desktop's proxy settings at the local proxy, or clears them.
//
//   proxy_conf_helper -v
//   proxy_conf_helper --mode global --port P [--privoxy-port H] [--network-service S]... [-x HOST]...
//   proxy_conf_helper --mode off [--if-port P] [--network-service S]... [-x HOST]...
//
// GNOME (and desktops that follow org.gnome.system.proxy) through gsettings, read back to make
// sure the value stuck (without a session bus dconf drops writes silently); KDE through
// kioslaverc (kwriteconfig5 where present, else the file is edited directly). Network services
// are a macOS notion: on Linux the desktop has one proxy setting, so they are accepted and
// ignored. "--if-port P" clears only a setting that still points at 127.0.0.1:P, so a crashed
// session can be repaired without undoing a proxy the user chose since.
//
// Exit status: 0 applied, 1 a desktop refused the change, 2 bad arguments, 3 no known desktop.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *version = "1.7.0";
constexpr const char *loopback = "127.0.0.1";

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

std::optional<std::string> findProgram(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + '/' + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

struct Run {
    int status = -1;
    std::string out;
};

// Runs a program with its arguments (no shell), collecting standard output.
Run run(const std::vector<std::string> &argv) {
    Run result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return result;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!result.out.empty() && (result.out.back() == '\n' || result.out.back() == '\r'))
        result.out.pop_back();
    return result;
}

// A GVariant string literal: single quotes, with quotes and backslashes escaped.
std::string gvString(const std::string &s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::string gvStringArray(const std::vector<std::string> &items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + gvString(items[i]);
    return out + "]";
}

// ---- GNOME --------------------------------------------------------------------------------

class Gnome {
public:
    static std::optional<Gnome> detect() {
        const auto program = findProgram("gsettings");
        if (!program)
            return std::nullopt;
        Gnome g{*program};
        if (g.get("org.gnome.system.proxy", "mode").status != 0)
            return std::nullopt; // schema not installed
        return g;
    }

    bool applyGlobal(const Options &o) {
        bool ok = set("org.gnome.system.proxy.socks", "host", gvString(loopback)) &&
                  set("org.gnome.system.proxy.socks", "port", std::to_string(o.port));
        for (const char *schema : {"org.gnome.system.proxy.http", "org.gnome.system.proxy.https"}) {
            ok = ok && set(schema, "host", gvString(o.privoxyPort ? loopback : "")) &&
                 set(schema, "port", std::to_string(o.privoxyPort));
        }
        ok = ok && set("org.gnome.system.proxy", "ignore-hosts", gvStringArray(o.exceptions)) &&
             set("org.gnome.system.proxy", "mode", gvString("manual"));
        return ok && get("org.gnome.system.proxy", "mode").out == "'manual'" &&
               get("org.gnome.system.proxy.socks", "port").out == std::to_string(o.port);
    }

    bool pointsAt(int port) {
        return get("org.gnome.system.proxy", "mode").out == "'manual'" &&
               get("org.gnome.system.proxy.socks", "host").out == gvString(loopback) &&
               get("org.gnome.system.proxy.socks", "port").out == std::to_string(port);
    }

    bool applyOff() {
        return set("org.gnome.system.proxy", "mode", gvString("none")) &&
               get("org.gnome.system.proxy", "mode").out == "'none'";
    }

private:
    explicit Gnome(std::string program)
        : m_program(std::move(program)) {}
    Run get(const std::string &schema, const std::string &key) { return run({m_program, "get", schema, key}); }
    bool set(const std::string &schema, const std::string &key, const std::string &value) {
        return run({m_program, "set", schema, key, value}).status == 0;
    }

    std::string m_program;
};

// ---- KDE ----------------------------------------------------------------------------------

std::string configHome() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config";
}

class Kde {
public:
    static std::optional<Kde> detect() {
        const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
        const bool kdeSession = (desktop && std::string(desktop).find("KDE") != std::string::npos) ||
                                std::getenv("KDE_FULL_SESSION");
        const std::string file = configHome() + "/kioslaverc";
        if (!kdeSession && access(file.c_str(), F_OK) != 0)
            return std::nullopt;
        return Kde{file};
    }

    bool applyGlobal(const Options &o) {
        std::string noProxy;
        for (std::size_t i = 0; i < o.exceptions.size(); ++i)
            noProxy += (i ? "," : "") + o.exceptions[i];
        const std::string http = o.privoxyPort ? "http://127.0.0.1 " + std::to_string(o.privoxyPort) : "";
        return write({{"ProxyType", "1"},
                      {"socksProxy", "socks://127.0.0.1 " + std::to_string(o.port)},
                      {"httpProxy", http},
                      {"httpsProxy", http},
                      {"NoProxyFor", noProxy}});
    }

    bool pointsAt(int port) {
        const auto values = readGroup();
        auto type = values.find("ProxyType");
        auto socks = values.find("socksProxy");
        return type != values.end() && type->second == "1" && socks != values.end() &&
               socks->second == "socks://127.0.0.1 " + std::to_string(port);
    }

    bool applyOff() { return write({{"ProxyType", "0"}}); }

private:
    explicit Kde(std::string file)
        : m_file(std::move(file)) {}

    static constexpr const char *group = "Proxy Settings";

    std::map<std::string, std::string> readGroup() {
        std::map<std::string, std::string> values;
        std::ifstream in(m_file);
        std::string line;
        bool inGroup = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') {
                inGroup = line == std::string("[") + group + "]";
                continue;
            }
            const auto eq = line.find('=');
            if (inGroup && eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }

    bool write(const std::vector<std::pair<std::string, std::string>> &entries) {
        for (const auto &[key, value] : entries)
            if (value.find_first_of("\r\n") != std::string::npos)
                return false;
        bool ok;
        if (const auto tool = findProgram("kwriteconfig5")) {
            ok = true;
            for (const auto &[key, value] : entries)
                ok = ok && run({*tool, "--file", m_file, "--group", group, "--key", key, value}).status == 0;
        } else {
            ok = editFile(entries);
        }
        if (ok && std::getenv("DBUS_SESSION_BUS_ADDRESS") && findProgram("dbus-send"))
            run({"dbus-send", "--type=signal", "/KIO/Scheduler", "org.kde.KIO.Scheduler.reparseSlaveConfiguration",
                 "string:"});
        return ok;
    }

    // Rewrites the group's keys in place and keeps every other line as it was.
    bool editFile(const std::vector<std::pair<std::string, std::string>> &entries) {
        std::vector<std::string> lines;
        {
            std::ifstream in(m_file);
            std::string line;
            while (std::getline(in, line))
                lines.push_back(line);
        }
        std::map<std::string, std::string> pending(entries.begin(), entries.end());
        std::vector<std::string> out;
        bool inGroup = false;
        bool sawGroup = false;
        const auto flush = [&] {
            for (const auto &[key, value] : pending)
                out.push_back(key + '=' + value);
            pending.clear();
        };
        for (const std::string &line : lines) {
            if (!line.empty() && line[0] == '[') {
                if (inGroup)
                    flush();
                inGroup = line == std::string("[") + group + "]";
                sawGroup = sawGroup || inGroup;
                out.push_back(line);
                continue;
            }
            const auto eq = line.find('=');
            if (inGroup && eq != std::string::npos) {
                auto it = pending.find(line.substr(0, eq));
                if (it != pending.end()) {
                    out.push_back(it->first + '=' + it->second);
                    pending.erase(it);
                    continue;
                }
            }
            out.push_back(line);
        }
        if (inGroup)
            flush();
        if (!sawGroup) {
            if (!out.empty() && !out.back().empty())
                out.emplace_back();
            out.push_back(std::string("[") + group + "]");
            flush();
        }
        const std::string tmp = m_file + ".tarvix-tmp";
        {
            std::ofstream file(tmp, std::ios::trunc);
            for (const std::string &line : out)
                file << line << '\n';
            if (!file)
                return false;
        }
        return std::rename(tmp.c_str(), m_file.c_str()) == 0;
    }

    std::string m_file;
};

int usage(const std::string &why) {
    std::cerr << "proxy_conf_helper: " << why << "\n"
              << "usage: proxy_conf_helper -v | --mode global --port P [--privoxy-port H] [-x HOST]... | "
                 "--mode off [--if-port P] [-x HOST]...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-v" || args[0] == "--version")) {
        std::cout << version << '\n';
        return 0;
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
        else if (a == "-x")
            o.exceptions.push_back(value);
        else
            return usage("bad argument " + a + " " + value);
    }
    if (o.mode != "global" && o.mode != "off")
        return usage("--mode must be global or off");
    if (o.mode == "global" && o.port == 0)
        return usage("--mode global needs --port");

    auto gnome = Gnome::detect();
    auto kde = Kde::detect();
    if (!gnome && !kde) {
        if (o.mode == "global")
            std::cout << "未检测到 GNOME 或 KDE 桌面，无法自动设置系统代理。请手动把代理设为 SOCKS5 127.0.0.1:"
                      << o.port << '\n';
        else
            std::cout << "未检测到 GNOME 或 KDE 桌面，系统代理未改动。\n";
        return 3;
    }
    bool ok = true;
    const auto apply = [&](auto &desktop, const char *name) {
        bool done;
        if (o.mode == "global")
            done = desktop.applyGlobal(o);
        else if (o.ifPort && !desktop.pointsAt(o.ifPort))
            return; // the user has pointed it elsewhere since: not ours to clear
        else
            done = desktop.applyOff();
        if (!done) {
            std::cerr << name << ": the proxy setting did not take effect\n";
            ok = false;
        }
    };
    if (gnome)
        apply(*gnome, "GNOME");
    if (kde)
        apply(*kde, "KDE");
    return ok ? 0 : 1;
}
