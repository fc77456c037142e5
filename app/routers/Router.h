#pragma once

#include "framework/PageBase.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

struct Env;

/// Query parameters of a route: each name with every value it was given, in order.
using RouteParams = QMap<QString, QStringList>;

/// The first value of a query parameter, or `fallback` when it was not given.
QString firstParam(const RouteParams &params, const QString &name, const QString &fallback = {});

/// A page built for a route: the page, its QML store (a child of the page) and its view.
struct RoutePage {
    std::unique_ptr<PageBase> page;
    QObject *store = nullptr;
    QUrl view;
    explicit operator bool() const { return page != nullptr; }
};

using PageBuilder = std::function<RoutePage(const Env &, const RouteParams &)>;

/// How long a routed page lives. A `wholeRun` page is made once: while it is in the stack, any
/// way to its path (a push, a replacement) goes back to it instead of building a second one.
enum class Residence { perVisit, wholeRun };

/// The builder of a screen: a page class `P` with `P(const Env &, const RouteParams &)`, its store
/// type `P::Store` and its view's address `P::view`. One line of the route table names it:
/// `router.define("/node/home", screen<NodeHomePage>());`
template <class P> PageBuilder screen() {
    return [](const Env &env, const RouteParams &params) {
        auto page = std::make_unique<P>(env, params);
        auto *store = new typename P::Store(page.get());
        return RoutePage{std::move(page), store, QUrl(QString::fromLatin1(P::view))};
    };
}

/// Maps route paths to page builders. Every page is in the registry; the paths users can reach
/// are routes; anything else reaches the not-found page.
class Router {
public:
    /// Adds a page to the registry and makes its path a route.
    void define(const QString &path, PageBuilder builder, Residence residence = Residence::perVisit);
    /// Adds a page to the registry only (a tab page that no route reaches).
    void registerPage(const QString &path, PageBuilder builder);
    void setNotFound(PageBuilder builder);

    bool isRoute(const QString &path) const { return m_routes.contains(path); }
    bool livesWholeRun(const QString &path) const { return m_wholeRun.contains(path); }
    QStringList routes() const { return m_routes; }
    /// The page of a location ("/product/home?from=check_in"); the not-found page for a path
    /// that is no route.
    RoutePage build(const Env &env, const QString &location) const;
    /// The registry's page of a path, routed or not; an empty RoutePage when none is registered.
    RoutePage buildPage(const Env &env, const QString &path, const RouteParams &params = {}) const;

    /// Splits a location into its path and its query parameters (percent-decoded).
    static std::pair<QString, RouteParams> parse(const QString &location);

private:
    QMap<QString, PageBuilder> m_registry;
    QStringList m_routes;
    QStringList m_wholeRun;
    PageBuilder m_notFound;
};
