/*
 * Builds endpoint replies and the path-to-route table, and supplies the parameter readers and text
 * helpers the domains share. Reply::envelope merges the extra members with code, message and data.
 * Routes keeps one entry per path, holding its method and two flags, and a later registration for
 * the same path replaces the earlier one. The Service helpers read loosely typed JSON parameters
 * (number, text or boolean) and check identifier and password forms. They also render times in
 * UTC+8 and strip internal seed members before anything is published.
 */
#include "Endpoint.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdio>

// The extra members are copied first, so code, message and data, inserted after them, overwrite
// any extra member of the same name.
QJsonObject Reply::envelope() const {
    QJsonObject o = extra;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("data"), data);
    return o;
}

Reply Reply::error(int code, const QString &message) {
    Reply r;
    r.code = code;
    r.message = message;
    return r;
}

// QHash::insert replaces an existing route for the same path, so the last registration wins; read
// sets changesState false, getChanging and post set it true, and renewing also sets freshAccount.
void Routes::read(const QString &path, Handler handler) {
    m_routes.insert(path, {QStringLiteral("GET"), std::move(handler), false});
}

void Routes::getChanging(const QString &path, Handler handler) {
    m_routes.insert(path, {QStringLiteral("GET"), std::move(handler), true});
}

void Routes::renewing(const QString &path, Handler handler) {
    m_routes.insert(path, {QStringLiteral("GET"), std::move(handler), true, true});
}

void Routes::post(const QString &path, Handler handler) {
    m_routes.insert(path, {QStringLiteral("POST"), std::move(handler), true});
}

// The pointer points into m_routes, so it stays valid only while the table is not changed.
const Routes::Route *Routes::find(const QString &path) const {
    const auto it = m_routes.constFind(path);
    return it == m_routes.constEnd() ? nullptr : &*it;
}

namespace Service {

// Accepts whole JSON numbers up to 9e15 in magnitude, which keeps them inside the range a double
// holds exactly. Decimal text is accepted after trimming, and booleans count as 1 or 0. For
// example 3.0 gives 3, 3.5 gives nullopt, " 42 " gives 42, and a missing key gives nullopt.
std::optional<qint64> intParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) != d || std::abs(d) > 9e15)
            return std::nullopt;
        return qint64(d);
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return std::nullopt;
}

// Numbers come back with up to 16 significant digits, so 42 gives "42". A missing key, null, array
// or object gives an empty string, the same as an empty text.
QString strParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 16);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

// Any nonzero number counts as true. Text is trimmed and lowercased first, so " TRUE " is true,
// while other text such as "yes" gives nullopt.
std::optional<bool> boolParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

QString withoutSpaces(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The same rules the client's forms apply, so both sides agree on what an identifier is.
bool isEmail(const QString &s) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9_]+([\\-\\+\\.][A-Za-z0-9_]+)*@[A-Za-z0-9_]+([\\-\\.][A-Za-z0-9_]+)*\\.[A-"
                       "Za-z0-9_]+([\\-\\.][A-Za-z0-9_]+)*$"));
    // The length is capped at 120 before matching, and the pattern needs at least one dot after
    // the @.
    return s.size() <= 120 && re.match(s).hasMatch();
}

bool isMobile(const QString &s) {
    // Eleven digits: a 1, then a digit from 3 to 9, then nine more, e.g. "13800000000".
    static const QRegularExpression re(QStringLiteral("^1[3456789][0-9]{9}$"));
    return re.match(s).hasMatch();
}

// Needs 6 to 24 characters and at least two of four classes: digits, lower case, upper case and
// the listed symbols. For example "abcdef" scores 1 and fails, while "abc123" scores 2 and passes.
bool passwordAcceptable(const QString &p) {
    if (p.size() < 6 || p.size() > 24)
        return false;
    static const QRegularExpression classes[] = {
        QRegularExpression(QStringLiteral("[0-9]")), QRegularExpression(QStringLiteral("[a-z]")),
        QRegularExpression(QStringLiteral("[A-Z]")),
        QRegularExpression(QStringLiteral("[_|\\-+=*!@#$%^&().,?\\[\\]/<>]"))};
    int score = 0;
    for (const auto &re : classes)
        score += re.match(p).hasMatch() ? 1 : 0;
    return score >= 2;
}

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

QDateTime serviceTime(qint64 secs) {
    // A fixed +8 hour offset, so the texts never shift for daylight saving.
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(8 * 3600));
}

QString dayKey(qint64 secs) {
    return serviceTime(secs).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(qint64 secs) {
    return serviceTime(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString gbText(qint64 mb) {
    // Converts megabytes to gigabytes at 1024 per gigabyte with two decimals, so 1536 gives "1.50
    // GB".
    return QString::number(double(mb) / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

QString durationText(qint64 secs) {
    // Whole days print as days; anything else is cut to whole hours. For example 172800 gives
    // "2天", 90000 gives "25小时" and 1800 gives "0小时".
    if (secs % kDay == 0)
        return QString::number(secs / kDay) + QStringLiteral("天");
    return QString::number(secs / 3600) + QStringLiteral("小时");
}

QJsonValue published(const QJsonValue &v, const QString &baseUrl) {
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('_')))
                out.insert(it.key(), published(it.value(), baseUrl));
        return out;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(published(e, baseUrl));
        return out;
    }
    if (v.isString() && v.toString().contains(QLatin1String("{base}")))
        return QString(v.toString()).replace(QLatin1String("{base}"), baseUrl);
    return v;
}

void writeLine(const QString &line) {
    // The whole UTF-8 line goes out in one fwrite and is flushed at once, so each line reaches
    // standard error as one piece.
    const QByteArray bytes = (QStringLiteral("[devserver] ") + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace Service
