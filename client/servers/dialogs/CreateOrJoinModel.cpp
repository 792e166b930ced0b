/*
 * Runs a dialog that either creates a server or joins one by invite, and puts the result into the
 * server store. show() resets the fields and raises a counter; submit() checks canSubmit, sends
 * the request for the current tab and remembers the counter. When the answer comes, the store is
 * updated on success in any case, but finish() is called only if the counter is still the same.
 * finish() ends the busy state and closes the dialog when its error is empty.
 */
#include "servers/dialogs/CreateOrJoinModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "servers/dialogs/InviteCode.h"
#include "stores/ServerStore.h"

namespace corvane::servers {

// The three collaborators are kept as references and not owned, so they have to outlive the model.
CreateOrJoinModel::CreateOrJoinModel(ServerStore &servers, api::Catalogue &catalogue,
                                     l10n::LocaleController &locale, QObject *parent)
    : QObject(parent)
    , m_servers(servers)
    , m_catalogue(catalogue)
    , m_locale(locale)
{}

void CreateOrJoinModel::setTab(const QString &tab)
{
    // An ignored value also leaves the error standing. A real switch clears it, as it came from an
    // attempt on the other tab.
    if (tab == m_tab || (tab != QLatin1String("create") && tab != QLatin1String("join")))
        return;
    m_tab = tab;
    m_error.clear();
    emit changed();
}

void CreateOrJoinModel::setName(const QString &name)
{
    // Compared after the cut, so typing on past the limit changes nothing and emits nothing. The
    // limit counts UTF-16 units, so an emoji may use two or more.
    const QString limited = name.left(maxNameLength);
    if (limited == m_name)
        return;
    m_name = limited;
    emit changed();
}

void CreateOrJoinModel::setInviteText(const QString &text)
{
    if (text == m_inviteText)
        return;
    m_inviteText = text;
    emit changed();
}

bool CreateOrJoinModel::canSubmit() const
{
    if (m_busy)
        return false;
    // Uses the same trimming and extraction as submit(), so what passes here is what gets sent. A
    // name of spaces alone does not pass.
    return m_tab == QLatin1String("create") ? !m_name.trimmed().isEmpty()
                                            : !extractInviteCode(m_inviteText).isEmpty();
}

void CreateOrJoinModel::show()
{
    // Makes requests still under way outdated: one sent at 3 finds 4 here and no longer touches
    // the dialog. That is also why busy can be cleared at once.
    ++m_shown;
    m_busy = false;
    m_tab = QStringLiteral("create");
    m_name.clear();
    m_inviteText.clear();
    m_error.clear();
    emit changed();
    // The fields are reset first, so a view reacting to openChanged finds them empty. Calling
    // show() on an open dialog resets it without this signal.
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void CreateOrJoinModel::close()
{
    if (!m_open)
        return;
    // The counter stays as it is, so an answer arriving before the next show() still reaches
    // finish(), which then clears the busy state; its own close() does nothing.
    m_open = false;
    emit openChanged();
}

void CreateOrJoinModel::finish(const QString &error)
{
    m_busy = false;
    m_error = error;
    emit changed();
    if (error.isEmpty())
        close();
}

void CreateOrJoinModel::submit()
{
    // canSubmit is false while busy, so a second click sends no second request.
    if (!canSubmit())
        return;
    // Captured for the answer below, because setTab still works while the request runs and the
    // current tab may then be another.
    const bool creating = m_tab == QLatin1String("create");
    const QFuture<api::ApiResult<Server>> request =
        creating ? m_catalogue.serverApi.create(m_name.trimmed())
                 : m_catalogue.inviteApi.join(extractInviteCode(m_inviteText));
    m_busy = true;
    m_error.clear();
    emit changed();
    // The server is added even when the dialog was closed and opened again meanwhile; only
    // the dialog it came from hears of the outcome.
    async::whenFinishedOwned(
        request, this,
        [this, creating, shown = m_shown](std::optional<api::ApiResult<Server>> answer) {
            const bool current = shown == m_shown;
            // An empty answer, one without any result, takes the failure path too.
            if (answer && answer->ok()) {
                const Server &server = answer->value();
                // A join may name a server the list already has (joined elsewhere
                // meanwhile).
                const QList<Server> &known = m_servers.state().servers;
                if (std::any_of(known.cbegin(), known.cend(),
                                [&](const Server &s) { return s.id == server.id; }))
                    m_servers.updateServer(server);
                else
                    m_servers.addServer(server);
                if (current)
                    finish({});
                return;
            }
            if (!current)
                return;
            const QString fallback = creating ? QStringLiteral("createServer.error.generic")
                                              : QStringLiteral("createServer.error.invalidInvite");
            finish(l10n::errorMessage(m_locale.language(), api::failureOf(answer), fallback));
        });
}

QVariantList CreateOrJoinModel::tabs()
{
    const auto tab = [](const char *name, const char *key) {
        return QVariantMap{{QStringLiteral("tab"), QLatin1String(name)},
                           {QStringLiteral("labelKey"), QLatin1String(key)}};
    };
    return {tab("create", "createServer.modal.tabCreate"),
            tab("join", "createServer.modal.tabJoin")};
}

QString CreateOrJoinModel::kickerKey() const
{
    return creating() ? QStringLiteral("createServer.modal.createKicker")
                      : QStringLiteral("createServer.modal.joinKicker");
}

QString CreateOrJoinModel::titleKey() const
{
    return creating() ? QStringLiteral("createServer.modal.createTitle")
                      : QStringLiteral("createServer.modal.joinTitle");
}

QString CreateOrJoinModel::bodyKey() const
{
    return creating() ? QStringLiteral("createServer.modal.createBody")
                      : QStringLiteral("createServer.modal.joinBody");
}

QString CreateOrJoinModel::submitKey() const
{
    if (m_busy)
        return creating() ? QStringLiteral("common.creating")
                          : QStringLiteral("createServer.modal.validating");
    return creating() ? QStringLiteral("createServer.modal.createSubmit")
                      : QStringLiteral("createServer.modal.joinSubmit");
}

} // namespace corvane::servers
