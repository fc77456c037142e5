#include "host/HostProgram.h"

#include "host/DesktopWindowManager.h"
#include "main/AppRoot.h"

namespace {

AppDelegate &launched(AppDelegate &delegate) {
    delegate.applicationDidFinishLaunching();
    return delegate;
}

} // namespace

HostProgram::HostProgram(const HostPaths &paths, const Options &options)
    : m_delegate(paths)
    , m_window(paths.data(QStringLiteral("preferences.json")), launched(m_delegate).channel()) {
    m_window.setApiRootOverride(options.apiRootOverride);
    if (options.startHidden)
        m_window.windowManager().startHidden();
    m_root = std::make_unique<AppRoot>(m_window.platform());
    m_root->attach(&m_window.view());
}

// App goes before the window whose services it uses, the window before the channel thread.
HostProgram::~HostProgram() {
    m_root.reset();
}

void HostProgram::show() {
    m_window.windowManager().show();
}
