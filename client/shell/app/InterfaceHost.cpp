#include "shell/app/InterfaceHost.h"

#include "async/Async.h"
#include "shell/app/AppLog.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QTimer>

namespace corvane::shell {

namespace {
QPointer<InterfaceHost> s_installed;
} // namespace

InterfaceHost::InterfaceHost(AppConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_titleBar(m_config.host)
{}

InterfaceHost::~InterfaceHost()
{
    delete m_context.data();
    delete m_starting.data();
}

void InterfaceHost::start()
{
    if (!m_context && !m_starting)
        build();
}

void InterfaceHost::build()
{
    auto *context = new AppContext(m_config, *this, this);
    m_starting = context;
    // The views get the instance once it has read the stored session, so their first frame
    // already shows the right one of sign-in and main view.
    async::whenFinished(context->start(), context, [this, context](bool ready) {
        if (!ready || m_starting != context)
            return;
        m_starting = nullptr;
        m_context = context;
        emit contextChanged();
        emit started();
    });
}

void InterfaceHost::reloadInterface()
{
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadQueued = false;
        qCInfo(lcApp) << "reloading the interface";
        AppContext *old = m_context;
        m_context = nullptr;
        // Views let go of the old instance before it goes away; their items are deleted later
        // on the event loop too, so the instance must outlive them.
        emit contextChanged();
        if (old)
            old->deleteLater();
        delete m_starting.data();
        build();
    });
}

InterfaceHost *InterfaceHost::create(QQmlEngine *, QJSEngine *)
{
    if (!s_installed) {
        qCWarning(lcApp) << "no interface host installed";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(s_installed.data(), QJSEngine::CppOwnership);
    return s_installed.data();
}

void InterfaceHost::install(InterfaceHost *host)
{
    s_installed = host;
}

} // namespace corvane::shell
