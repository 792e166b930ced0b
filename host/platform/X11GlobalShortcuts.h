#pragma once

#include "host/platform/X11Shortcut.h"
#include "voice/shortcut/GlobalShortcuts.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

struct xcb_connection_t;

namespace corvane::host {

// Global shortcuts on an X11 session: a passive key grab on the root window for each
// registered shortcut (under every combination of Caps Lock and Num Lock, which would otherwise
// hide it), its presses and releases read from the application's own X connection. Key
// auto-repeat is made detectable, so a held key reports one press and one release.
class X11GlobalShortcuts final : public voice::GlobalShortcuts, public QAbstractNativeEventFilter
{
public:
    // None when the application does not run on X11.
    static std::unique_ptr<X11GlobalShortcuts> create();
    ~X11GlobalShortcuts() override;

    bool registerShortcut(const QString &shortcut) override;
    void unregisterShortcut(const QString &shortcut) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
    struct Grab
    {
        QString shortcut;
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        bool down = false;
    };
    X11GlobalShortcuts(xcb_connection_t *connection, std::uint32_t root);
    std::uint8_t keycodeOf(std::uint32_t keysym) const;
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    QHash<QString, Grab> m_grabs;
    Handler m_handler;
};

} // namespace corvane::host
