/*
 * Pushes the current language to the host once at construction and again on each languageChanged
 * signal. Both paths run through announce(), which reads the language from the controller at that
 * moment. Nothing is retried: a refusal is logged and the next change sends again.
 */
#include "shell/app/HostLanguageSync.h"

#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "shell/app/AppLog.h"
#include "shell/app/HostChannel.h"

#include <QJsonObject>

namespace corvane::shell {

HostLanguageSync::HostLanguageSync(HostChannel *host, l10n::LocaleController &locale,
                                   QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_locale(locale)
{
    // Leaving before the connect means announce() can never run with a null host.
    if (!m_host)
        return;
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &HostLanguageSync::announce);
    announce();
}

void HostLanguageSync::announce()
{
    const QJsonObject args{{QStringLiteral("language"), m_locale.language()}};
    async::whenFinished(m_host->invoke(QStringLiteral("set_interface_language"), args), this,
                        [](std::optional<HostAnswer> answer) {
                            // A missing answer is passed over silently; only an actual refusal is
                            // logged.
                            if (answer && !answer->ok())
                                qCWarning(lcApp).noquote()
                                    << "[app] the host did not take the language:" << answer->error;
                        });
}

} // namespace corvane::shell
