#include "main/AppRoot.h"

#include "common/Clock.h"
#include "common/Random.h"
#include "common/Settings.h"
#include "qml_plugins.h"

#include <QQmlEngine>
#include <QQuickView>

AppRoot::AppRoot(Platform platform, QObject *parent)
    : QObject(parent)
    , m_broadcaster(std::make_unique<Broadcaster>())
    , m_clock(std::make_unique<Clock>())
    , m_random(std::make_unique<Random>()) {
    m_env.platform = platform;
    m_env.broadcaster = m_broadcaster.get();
    m_env.clock = m_clock.get();
    m_env.random = m_random.get();
    if (platform.preferences) {
        m_settings = std::make_unique<Settings>(*platform.preferences);
        m_env.settings = m_settings.get();
    }
}

AppRoot::~AppRoot() = default;

void AppRoot::prepareEngine(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void AppRoot::attach(QQuickView *view) {
    prepareEngine(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Pomarel/Main/Main.qml")));
}
