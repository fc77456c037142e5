/*
 * Keeps a registry of builders by path, the ordered list of reachable routes, the routes that live
 * the whole run and a fallback builder. build parses a location and uses the registry only for
 * paths that are routes, falling back to the not-found builder when the path is no route or its
 * builder yields no page; with no fallback set the result is an empty RoutePage.
 */
#include "routers/Router.h"

#include <QUrlQuery>

QString firstParam(const RouteParams &params, const QString &name, const QString &fallback) {
    auto it = params.constFind(name);
    // For "?a=1&a=2" the first value "1" is returned; a name that is absent or has an empty list
    // gives the fallback.
    return it == params.constEnd() || it->isEmpty() ? fallback : it->first();
}

void Router::define(const QString &path, PageBuilder builder, Residence residence) {
    registerPage(path, std::move(builder));
    // Redefining a path replaces its builder and keeps its first place in m_routes; the residence
    // follows the latest call.
    if (!m_routes.contains(path))
        m_routes << path;
    m_wholeRun.removeAll(path);
    if (residence == Residence::wholeRun)
        m_wholeRun << path;
}

void Router::registerPage(const QString &path, PageBuilder builder) {
    m_registry.insert(path, std::move(builder));
}

void Router::setNotFound(PageBuilder builder) {
    m_notFound = std::move(builder);
}

std::pair<QString, RouteParams> Router::parse(const QString &location) {
    // Everything after the first '?' is the query: "/p?x=1&x=2" gives path "/p" and x holding "1"
    // then "2"; without '?' the params stay empty.
    const qsizetype q = location.indexOf('?');
    const QString path = q < 0 ? location : location.left(q);
    RouteParams params;
    if (q >= 0) {
        const QUrlQuery query(location.mid(q + 1));
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
            params[name] << value;
    }
    return {path, params};
}

RoutePage Router::build(const Env &env, const QString &location) const {
    const auto [path, params] = parse(location);
    if (m_routes.contains(path))
        if (RoutePage page = buildPage(env, path, params))
            return page;
    return m_notFound ? m_notFound(env, params) : RoutePage{};
}

RoutePage Router::buildPage(const Env &env, const QString &path, const RouteParams &params) const {
    auto it = m_registry.constFind(path);
    // A registered but empty builder counts as none.
    if (it == m_registry.constEnd() || !*it)
        return {};
    return (*it)(env, params);
}
