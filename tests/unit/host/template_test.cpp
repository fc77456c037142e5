#include "host/TemplateRenderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readTemplate(const QString &name) {
    QFile file(QString(TARVIX_TEST_SERVICE_DIR) + '/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

TemplateRenderer::Values coreValues(const QString &address, const QString &password, const QString &sni) {
    return {{"address", address},      {"port", "443"},       {"password", password},
            {"sni", sni},              {"socksPort", "10793"}, {"httpPort", "10792"},
            {"lanInterface", "127.0.0.1"}, {"logoutput", "/tmp/tarvixlf-run.log"}};
}

} // namespace

TEST(Sha1Text, FiveUpperCaseWordsSeparatedBySpaces) {
    EXPECT_EQ(sha1Text("abc"), "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D");
    EXPECT_EQ(sha1Text(""), "DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709");
}

TEST(TemplateRenderer, ReplacesEveryOccurrenceInOnePass) {
    const auto out = TemplateRenderer::render("{{ a }}-{{ b }}-{{ a }} {{ unknown }}",
                                              {{"a", "{{ b }}"}, {"b", "x"}}, TemplateRenderer::Syntax::configLine);
    // A value that looks like a placeholder stays itself; unknown placeholders stay as they are.
    EXPECT_EQ(out.value_or("nothing"), "{{ b }}-x-{{ b }} {{ unknown }}");
}

TEST(TemplateRenderer, NodeFieldsCannotChangeTheCoreConfiguration) {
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
        const QString tpl = readTemplate(name);
        for (const QString &value : hostile) {
            const auto text = TemplateRenderer::render(tpl, coreValues(value, value, value), TemplateRenderer::Syntax::json);
            ASSERT_TRUE(text.has_value());
            QJsonParseError error{};
            const QJsonObject root = QJsonDocument::fromJson(text->toUtf8(), &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << name << ": " << value.toStdString();
            const QJsonArray outbounds = root["outbounds"].toArray();
            const QJsonObject trojan = outbounds[0].toObject();
            EXPECT_EQ(trojan["protocol"].toString(), "trojan");
            const QJsonObject server = trojan["settings"]["servers"][0].toObject();
            EXPECT_EQ(server["password"].toString(), value);
            EXPECT_EQ(server["address"].toString(), value);
            const QJsonObject tls = trojan["streamSettings"]["tlsSettings"].toObject();
            EXPECT_EQ(tls["serverName"].toString(), value);
            EXPECT_FALSE(tls["allowInsecure"].toBool());
            EXPECT_EQ(tls.keys(), (QStringList{"allowInsecure", "serverName"}));
            EXPECT_EQ(root.keys(), QString(name) == "leaf_3.conf.tpl"
                                       ? (QStringList{"inbounds", "log", "outbounds"})
                                       : (QStringList{"inbounds", "log", "outbounds", "routing"}));
        }
    }
}

TEST(TemplateRenderer, TheCoreAcceptsRenderedTemplates) {
    QTemporaryDir dir;
    for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl"}) {
        const auto text = TemplateRenderer::render(readTemplate(name), coreValues("127.0.0.1", "p\"w\\", "node.test"),
                                                   TemplateRenderer::Syntax::json);
        QFile file(dir.filePath("run.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text->toUtf8());
        file.close();
        QProcess v2ray;
        v2ray.setProcessChannelMode(QProcess::MergedChannels);
        v2ray.start("v2ray", {"-test", "-config", file.fileName()});
        ASSERT_TRUE(v2ray.waitForFinished(60000));
        EXPECT_EQ(v2ray.exitCode(), 0) << name << ": " << v2ray.readAll().toStdString();
    }
}

TEST(TemplateRenderer, SmartModeCarriesTheChineseRangesAndPrivateRanges) {
    const QJsonObject root = QJsonDocument::fromJson(readTemplate("leaf_1.conf.tpl")
                                                         .replace("{{ socksPort }}", "1")
                                                         .replace("{{ port }}", "1")
                                                         .toUtf8())
                                 .object();
    const QJsonObject routing = root["routing"].toObject();
    EXPECT_EQ(routing["domainStrategy"].toString(), "IPIfNonMatch");
    QStringList ips;
    QStringList domains;
    for (const QJsonValue &rule : routing["rules"].toArray()) {
        EXPECT_EQ(rule["outboundTag"].toString(), "direct");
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
}
