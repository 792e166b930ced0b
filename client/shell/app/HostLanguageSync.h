#pragma once

#include <QObject>

namespace corvane::l10n {
class LocaleController;
}

namespace corvane::shell {

class HostChannel;

// Tells the desktop host the language the interface shows (set_interface_language), at once
// and on every change, so the host's own words (the tray menu, its refusals, the desktop
// notifications) are in the same language as the views. Without a host it does nothing.
class HostLanguageSync : public QObject
{
    Q_OBJECT

public:
    HostLanguageSync(HostChannel *host, l10n::LocaleController &locale, QObject *parent = nullptr);

private:
    void announce();

    HostChannel *m_host;
    l10n::LocaleController &m_locale;
};

} // namespace corvane::shell
