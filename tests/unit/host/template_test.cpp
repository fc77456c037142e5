/*
 * Tests the template renderer on short strings and on the shipped core and privoxy templates, and
 * tests the LanGuard address lists those templates are given. The helpers read a template from the
 * service folder, fill it with one set of core values and the two lists, render it as JSON and
 * parse the result. blockedRules then pulls the rules that send to blocked out of the routing
 * section. Node fields full of quotes, breaks and JSON fragments must come out as plain strings,
 * and a section marker keeps its part only for "true". One test runs v2ray on rendered files.
 */
#include "host/LanGuard.h"
#include "host/TemplateRenderer.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT rather than ASSERT, so a missing template records a failure, returns empty text, and
// lets the caller go on.
QString readTemplate(const QString &name) {
    QFile file(QString(TARVIX_TEST_SERVICE_DIR) + '/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

TemplateRenderer::Values coreValues(const QString &address, const QString &password, const QString &sni,
                                    bool lan = false) {
    return {{"address", address},
            {"port", "443"},
            {"password", password},
            {"sni", sni},
            {"socksPort", "10793"},
            {"httpPort", "10792"},
            {"probePort", "10794"},
            {"lanInterface", lan ? "0.0.0.0" : "127.0.0.1"},
            {"logoutput", "/tmp/tarvixlf-run.log"},
            {"lanAccess", lan ? "true" : ""}};
}

// Fills the two list placeholders; this machine is given one IPv4 address and one link-local IPv6
// address with a scope id.
const TemplateRenderer::Lists coreLists{
    {"outsideLan", LanGuard::outsideLanSources()},
    {"thisMachine", LanGuard::thisMachine({QHostAddress("192.168.1.20"), QHostAddress("fe80::1%eth0")})}};

// A failed render is recorded and gives an empty string, which then fails to parse in renderCore.
QString renderCoreText(const char *name, const TemplateRenderer::Values &values) {
    const auto text = TemplateRenderer::render(readTemplate(name), values, TemplateRenderer::Syntax::json, coreLists);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or(QString());
}

QJsonObject renderCore(const char *name, const TemplateRenderer::Values &values) {
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(renderCoreText(name, values).toUtf8(), &error).object();
    // The template name goes into the message so a parse failure points at its file.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << name << ": " << error.errorString().toStdString();
    return root;
}

/// The routing rules that send to the blackhole, as (condition, entries) pairs.
QList<QPair<QString, QStringList>> blockedRules(const QJsonObject &root) {
    QList<QPair<QString, QStringList>> rules;
    for (const QJsonValue &rule : root["routing"]["rules"].toArray()) {
        if (rule["outboundTag"].toString() != "blocked")
            continue;
        // Adds one pair per array field, in rule order and then in the order source, ip, domain.
        // The tests compare these lists exactly, so the order counts.
        for (const char *field : {"source", "ip", "domain"})
            if (rule[field].isArray())
                rules.append({field, rule[field].toVariant().toStringList()});
    }
    return rules;
}

} // namespace

// Substitution is a single pass. The value of a, "{{ b }}", is not scanned again and stays literal
// even though b is known, while the b written in the text becomes x.
TEST(TemplateRenderer, ReplacesEveryOccurrenceInOnePass) {
    const auto out = TemplateRenderer::render("{{ a }}-{{ b }}-{{ a }} {{ unknown }}",
                                              {{"a", "{{ b }}"}, {"b", "x"}}, TemplateRenderer::Syntax::configLine);
    // A value that looks like a placeholder stays itself; unknown placeholders stay as they are.
    EXPECT_EQ(out.value_or("nothing"), "{{ b }}-x-{{ b }} {{ unknown }}");
}

TEST(TemplateRenderer, NodeFieldsCannotChangeTheCoreConfiguration) {
    // Each value tries another way out of a JSON string: quotes, backslashes, line breaks, text
    // that closes the string and adds keys or outbounds, a NUL with a control character, non-ASCII
    // text with U+2028, and placeholder text. The NUL string gives its byte length so the bytes
    // after the NUL are kept.
    const QString hostile[] = {
        "pass\"word",
        "back\\slash\\",
        "line\nbreak\r\n\t",
        "\", \"allowInsecure\": true, \"x\": \"",
        "\"}]}, \"outbounds\": [{\"protocol\": \"freedom\"}], \"y\": {\"z\": \"",
        QString::fromUtf8(QByteArray("nul\0and\x1f control", 17)),
        "密码 \u2028 {{ sni }}",
    };
    for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl", "leaf_4.conf.tpl"}) {
        for (const QString &value : hostile) {
            // The same value goes into address, password and SNI, and each must read back
            // unchanged from the parsed config.
            const QJsonObject root = renderCore(name, coreValues(value, value, value));
            const QJsonArray outbounds = root["outbounds"].toArray();
            const QJsonObject trojan = outbounds[0].toObject();
            EXPECT_EQ(trojan["protocol"].toString(), "trojan");
            const QJsonObject server = trojan["settings"]["servers"][0].toObject();
            EXPECT_EQ(server["password"].toString(), value);
            EXPECT_EQ(server["address"].toString(), value);
            const QJsonObject tls = trojan["streamSettings"]["tlsSettings"].toObject();
            EXPECT_EQ(tls["serverName"].toString(), value);
            EXPECT_FALSE(tls["allowInsecure"].toBool());
            // The exact key lists of the TLS settings and of the root show that no value added a
            // key of its own.
            EXPECT_EQ(tls.keys(), (QStringList{"allowInsecure", "serverName"}));
            EXPECT_EQ(root.keys(), (QStringList{"inbounds", "log", "outbounds", "routing"}));
        }
    }
}

// Needs the v2ray program on the path. Each rendered config is written to one file and checked
// with -test, with and without LAN access and with a password holding a quote and a backslash. A
// non-zero exit code fails the test with the program's merged output.
TEST(TemplateRenderer, TheCoreAcceptsRenderedTemplates) {
    QTemporaryDir dir;
    for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl"})
        for (const bool lan : {false, true}) {
        QFile file(dir.filePath("run.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(renderCoreText(name, coreValues("127.0.0.1", "p\"w\\", "node.test", lan)).toUtf8());
        file.close();
        QProcess v2ray;
        v2ray.setProcessChannelMode(QProcess::MergedChannels);
        v2ray.start("v2ray", {"-test", "-config", file.fileName()});
        ASSERT_TRUE(v2ray.waitForFinished(60000));
        EXPECT_EQ(v2ray.exitCode(), 0) << name << ": " << v2ray.readAll().toStdString();
    }
}

// Collects the ip and domain entries of every rule that goes direct. There must be more than 3000
// address blocks, the private ranges and the cn domains. Every entry is written out, and none is a
// geoip: or geosite: reference.
TEST(TemplateRenderer, SmartModeCarriesTheChineseRangesAndPrivateRanges) {
    const QJsonObject routing = renderCore("leaf_1.conf.tpl", coreValues("n", "p", "s"))["routing"].toObject();
    // Domains are resolved as soon as an address rule is met, so a name that points at this
    // machine meets the guard rules before any direct rule.
    EXPECT_EQ(routing["domainStrategy"].toString(), "IPOnDemand");
    QStringList ips;
    QStringList domains;
    for (const QJsonValue &rule : routing["rules"].toArray()) {
        if (rule["outboundTag"].toString() != "direct")
            continue;
        for (const QJsonValue &ip : rule["ip"].toArray())
            ips << ip.toString();
        for (const QJsonValue &domain : rule["domain"].toArray())
            domains << domain.toString();
    }
    EXPECT_GT(ips.size(), 3000);
    for (const char *must : {"192.168.0.0/16", "10.0.0.0/8", "127.0.0.0/8", "fc00::/7"})
        EXPECT_TRUE(ips.contains(must)) << must;
    EXPECT_TRUE(domains.contains("domain:cn"));
    EXPECT_TRUE(domains.contains("domain:baidu.com"));
    for (const QString &entry : ips + domains)
        EXPECT_FALSE(entry.startsWith("geoip:") || entry.startsWith("geosite:")) << entry.toStdString();
}

TEST(TemplateRenderer, LanAccessBlocksThisMachineInEveryMode) {
    // own is built from the same two addresses as coreLists, so it matches what the renderer was
    // given.
    const QStringList own = LanGuard::thisMachine({QHostAddress("192.168.1.20"), QHostAddress("fe80::1%eth0")});
    // Matches localhost and any name under it, with or without a trailing dot, in any letter case.
    const QString localhost = "regexp:(?i)(^|\\.)localhost\\.?$";
    for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl", "leaf_4.conf.tpl"}) {
        // Peers from outside the LAN ranges are refused either way (the SOCKS port listens on IPv6
        // too once it leaves loopback); this machine's own addresses only with LAN access on.
        const QList<QPair<QString, QStringList>> off{{"source", LanGuard::outsideLanSources()}};
        // Without LAN access the only blocking rule is the one on sources outside the LAN ranges.
        // With LAN access, rules for this machine's addresses and for localhost names follow it.
        EXPECT_EQ(blockedRules(renderCore(name, coreValues("n", "p", "s", false))), off) << name;
        const QList<QPair<QString, QStringList>> on{
            {"source", LanGuard::outsideLanSources()}, {"ip", own}, {"domain", {localhost}}};
        const QJsonObject root = renderCore(name, coreValues("n", "p", "s", true));
        EXPECT_EQ(blockedRules(root), on) << name;
        // The start's probe comes first: its port listens on loopback only, so no peer reaches it,
        // and its request to a service on this machine must reach the node. The guard comes before
        // any other rule that sends traffic somewhere.
        EXPECT_EQ(root["routing"]["rules"][0]["inboundTag"].toArray(), QJsonArray{"probe-in"}) << name;
        EXPECT_EQ(root["routing"]["rules"][1]["outboundTag"].toString(), "blocked") << name;
        EXPECT_EQ(root["routing"]["rules"][2]["outboundTag"].toString(), "blocked") << name;
        EXPECT_EQ(root["routing"]["rules"][3]["outboundTag"].toString(), "blocked") << name;
    }
}

TEST(TemplateRenderer, TheProbePortStaysOnLoopbackAndAlwaysGoesThroughTheNode) {
    for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl", "leaf_4.conf.tpl"})
        for (const bool lan : {false, true}) {
            const QJsonObject root = renderCore(name, coreValues("n", "p", "s", lan));
            QJsonObject probe;
            for (const QJsonValue &inbound : root["inbounds"].toArray())
                if (inbound["tag"].toString() == "probe-in")
                    probe = inbound.toObject();
            EXPECT_EQ(probe["listen"].toString(), "127.0.0.1") << name << lan;
            EXPECT_EQ(probe["port"].toInt(), 10794) << name << lan;
            // The first rule that sends traffic anywhere is the probe's: a private or domestic
            // target must not go direct and pass for a working node.
            for (const QJsonValue &rule : root["routing"]["rules"].toArray()) {
                if (rule["outboundTag"].toString() == "blocked")
                    continue;
                EXPECT_EQ(rule["outboundTag"].toString(), "proxy") << name << lan;
                EXPECT_EQ(rule["inboundTag"].toArray(), QJsonArray{"probe-in"}) << name << lan;
                // Only the first rule that is not a blocking one is checked.
                break;
            }
        }
}

// Only "true" keeps a section; empty, missing and "1" drop it. In the nested case x is true, so v
// becomes "{{ /x }}" without closing x, and y is missing, so "-{{ v }}" goes; the result is "{{ /x
// }}". An opening marker with no closing one fails whatever its value, and a closing marker alone
// stays as text.
TEST(TemplateRenderer, PartsStayOnlyWhenTheirValueIsTrue) {
    struct Case {
        const char *text;
        TemplateRenderer::Values values;
        std::optional<QString> out;
    };
    const Case cases[] = {
        {"a{{ #x }}b{{ /x }}c", {{"x", "true"}}, "abc"},
        {"a{{ #x }}b{{ /x }}c", {{"x", ""}}, "ac"},
        {"a{{ #x }}b{{ /x }}c", {}, "ac"},
        {"a{{ #x }}b{{ /x }}c", {{"x", "1"}}, "ac"},
        {"{{ #x }}{{ v }}{{ #y }}-{{ v }}{{ /y }}{{ /x }}", {{"x", "true"}, {"v", "{{ /x }}"}}, "{{ /x }}"},
        {"a{{ #x }}b", {{"x", ""}}, std::nullopt},
        {"a{{ #x }}b", {{"x", "true"}}, std::nullopt},
        {"a{{ /x }}b", {}, "a{{ /x }}b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TemplateRenderer::render(c.text, c.values, TemplateRenderer::Syntax::configLine), c.out) << c.text;
}

// List items become JSON strings, each escaped on its own, and a placeholder inside an item is not
// replaced. The config-line syntax has no form for a list placeholder, so rendering one there
// gives no result.
TEST(TemplateRenderer, ListsBecomeTheElementsOfAJsonArray) {
    const QStringList items{"10.0.0.1", "a\"b]}", "{{ v }}"};
    const auto out = TemplateRenderer::render("{\"a\": [{{ list }}], \"b\": \"{{ v }}\"}", {{"v", "x"}},
                                              TemplateRenderer::Syntax::json, {{"list", items}});
    ASSERT_TRUE(out.has_value());
    const QJsonObject root = QJsonDocument::fromJson(out->toUtf8()).object();
    EXPECT_EQ(root["a"].toVariant().toStringList(), items);
    EXPECT_EQ(root["b"].toString(), "x");
    EXPECT_FALSE(TemplateRenderer::render("{{ list }}", {}, TemplateRenderer::Syntax::configLine, {{"list", items}}));
}

TEST(LanGuard, OutsideLanIsEveryAddressNotInTheLanRanges) {
    // Counts the blocks that hold the address, so a result above one would show overlapping
    // blocks.
    const auto within = [](const QStringList &blocks, const QString &address) {
        int hits = 0;
        for (const QString &block : blocks)
            hits += QHostAddress(address).isInSubnet(QHostAddress::parseSubnet(block));
        return hits;
    };
    struct Case {
        const char *address;
        bool lan;
    };
    const Case cases[] = {
        {"127.0.0.1", true},     {"127.255.255.254", true}, {"10.213.77.2", true},   {"172.16.0.1", true},
        {"172.31.255.255", true}, {"192.168.1.5", true},    {"169.254.9.9", true},   {"::1", true},
        {"fd00::5", true},       {"fe80::1", true},         {"0.0.0.0", false},      {"9.255.255.255", false},
        {"11.0.0.0", false},     {"100.64.0.1", false},     {"172.15.255.255", false}, {"172.32.0.0", false},
        {"192.167.255.255", false}, {"8.8.8.8", false},     {"255.255.255.255", false}, {"::", false},
        {"::2", false},          {"2001:db8::1", false},    {"fec0::1", false},      {"ff02::1", false},
    };
    for (const Case &c : cases) {
        // In exactly one of the two lists, and in no more than one block of it.
        EXPECT_EQ(within(LanGuard::lanSources(), c.address), c.lan ? 1 : 0) << c.address;
        EXPECT_EQ(within(LanGuard::outsideLanSources(), c.address), c.lan ? 0 : 1) << c.address;
    }
}

TEST(LanGuard, ThisMachineIsLoopbackUnspecifiedAndEveryInterfaceAddress) {
    const QStringList own = LanGuard::thisMachine({QHostAddress("127.0.0.1"), QHostAddress("192.168.1.20"),
                                                   QHostAddress("::ffff:10.0.0.7"), QHostAddress("fe80::1%eth0"),
                                                   QHostAddress("192.168.1.20"), QHostAddress()});
    EXPECT_EQ(own, (QStringList{"0.0.0.0/8", "127.0.0.0/8", "::/128", "::1/128", "192.168.1.20", "10.0.0.7", "fe80::1"}));
}

// A value with a line break, a '#' or a carriage return could start a directive or a comment in
// privoxy's config, so rendering must refuse it.
TEST(TemplateRenderer, CompanionValuesCannotAddDirectives) {
    const QString tpl = readTemplate("privoxy.config.tpl");
    for (const QString &value : {QString("127.0.0.1\nforward / evil:1"), QString("1.2.3.4 # x"), QString("a\rb")})
        EXPECT_FALSE(TemplateRenderer::render(tpl, {{"lanInterface", value}}, TemplateRenderer::Syntax::configLine))
            << value.toStdString();
    const auto ok = TemplateRenderer::render(
        tpl, {{"socksPort", "10793"}, {"httpPort", "10792"}, {"lanInterface", "0.0.0.0"}, {"logfile", "/tmp/x.log"}},
        TemplateRenderer::Syntax::configLine);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->contains("listen-address 0.0.0.0:10792\n"));
    EXPECT_TRUE(ok->contains("forward-socks5 / 127.0.0.1:10793 .\n"));
    // Whatever it listens on, only this machine and the LAN ranges may use it.
    QStringList permitted;
    for (const QString &line : ok->split('\n'))
        if (line.startsWith("permit-access "))
            permitted << line.mid(14).remove('[').remove(']');
    EXPECT_EQ(permitted, LanGuard::lanSources());
}
