/*
 * Loads, edits and saves one person's note. follow() raises m_run, and answers compare it with the
 * number they started with, so a late one cannot touch the text of the next person. m_saving holds
 * the future of the running save and also serves as the saving flag.
 */
#include "social/profile/PrivateNote.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "stores/Stores.h"

namespace corvane::social {

PrivateNote::PrivateNote(Stores &stores, api::UserApi &users, l10n::LocaleController &locale,
                         QString failureKey, QString savingKey, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_users(users)
    , m_locale(locale)
    , m_failureKey(std::move(failureKey))
    , m_savingKey(std::move(savingKey))
{}

void PrivateNote::setText(const QString &text)
{
    // The cut comes before the comparison, so typing past the limit changes nothing and emits no
    // signal.
    const QString kept = text.left(kMaxLength);
    if (kept == m_text)
        return;
    m_text = kept;
    emit textChanged();
}

QString PrivateNote::counter() const
{
    if (saving())
        return m_locale.t(m_savingKey);
    return QString::number(m_text.size()) + QStringLiteral("/") + QString::number(kMaxLength);
}

void PrivateNote::follow(const QString &userId)
{
    const quint64 run = ++m_run;
    m_userId = userId;
    m_stored.clear();
    setText(QString());
    m_loading = !userId.isEmpty();
    emit stateChanged();
    if (userId.isEmpty())
        return;
    async::whenFinishedOwned(
        m_users.getNote(userId), this,
        [this, run](std::optional<api::ApiResult<std::optional<QString>>> answer) {
            // A stale answer must leave m_loading alone too, as it now belongs to the newer load.
            if (run != m_run)
                return;
            // A note that cannot be read starts empty.
            if (answer && answer->ok()) {
                m_stored = answer->value().value_or(QString());
                setText(m_stored);
            }
            m_loading = false;
            emit stateChanged();
        });
}

QFuture<void> PrivateNote::saveNow()
{
    // The second call starts over once the first save ends and checks everything again, so it
    // sends nothing if the text by then equals the stored one.
    if (m_saving)
        return async::continueWith(*m_saving, this, [this]() { return saveNow(); });
    // While loading, the empty field is not the person's real note, and saving it could overwrite
    // that.
    if (m_userId.isEmpty() || m_loading || m_text.trimmed() == m_stored)
        return async::ready();
    const QString userId = m_userId;
    const quint64 run = m_run;
    auto promise = async::startedPromise<void>();
    m_saving = promise->future();
    emit stateChanged();
    // counter() shows the saving text but is announced by textChanged, so both signals are needed
    // here and at the end.
    emit textChanged();
    async::whenFinishedOwned(
        m_users.saveNote(userId, m_text.trimmed()), this,
        [this, run, promise](std::optional<api::ApiResult<std::optional<QString>>> answer) {
            // Reset before finish(), so a waiting saveNow() no longer finds a save running and
            // does not wait again.
            m_saving.reset();
            if (run == m_run) {
                if (answer && answer->ok()) {
                    m_stored = answer->value().value_or(QString());
                    setText(m_stored);
                } else {
                    m_stores.toast.error(l10n::errorMessage(m_locale.language(),
                                                            api::failureOf(answer), m_failureKey));
                    setText(m_stored);
                }
            }
            emit stateChanged();
            emit textChanged();
            // Finishes after a failure as well, so whoever waits to close the view can go on.
            promise->finish();
        });
    return promise->future();
}

} // namespace corvane::social
