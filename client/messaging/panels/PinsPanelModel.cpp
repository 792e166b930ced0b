/*
 * Loads the channel's pinned messages while the panel is open and drops them when it closes.
 * setOpen() and outside calls lead to reload(), which asks for the current channel each time and
 * turns the answer into entries or an error text. The run number m_run ties an answer to the load
 * that asked for it. activate() closes the panel and queues a jump in the message store.
 */
#include "messaging/panels/PinsPanelModel.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/panels/PanelEntry.h"
#include "stores/Stores.h"

namespace corvane::messaging {

PinsPanelModel::PinsPanelModel(Stores &stores, api::MessageApi &messages,
                               l10n::LocaleController &locale, std::function<QString()> channelId,
                               QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_messages(messages)
    , m_locale(locale)
    , m_channelId(std::move(channelId))
{}

void PinsPanelModel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged();
    if (open) {
        reload();
        return;
    }
    // The list is held only while the panel shows.
    ++m_run;
    m_entries.clear();
    m_error.clear();
    m_loading = false;
    emit changed();
}

void PinsPanelModel::reload()
{
    const QString channelId = m_channelId();
    if (!m_open || channelId.isEmpty())
        return;
    // Closing also takes a new number, so an answer for an earlier load or a closed panel is
    // ignored: if load 4 is followed by load 5, the answer to 4 changes nothing.
    const quint64 run = ++m_run;
    m_error.clear();
    m_loading = true;
    // Earlier entries stay in place beside the loading flag until the answer comes.
    emit changed();
    async::whenFinishedOwned(
        m_messages.getPins(channelId), this,
        [this, run](std::optional<api::ApiResult<QList<Message>>> answer) {
            if (run != m_run || !answer)
                return;
            m_loading = false;
            m_entries.clear();
            if (answer->ok()) {
                for (const Message &message : answer->value()) {
                    // Passing no excerpt makes panelEntry() cut one from the message text.
                    QVariantMap entry =
                        panelEntry(message, message.pinnedAt ? message.pinnedAt : message.createdAt,
                                   std::nullopt, kExcerptLimit, m_locale.language());
                    // panelEntry() leaves the time empty when it is missing or unreadable; the
                    // entry then reads as just now.
                    if (entry.value(QStringLiteral("time")).toString().isEmpty())
                        entry.insert(QStringLiteral("time"),
                                     m_locale.t(QStringLiteral("notifications.time.justNow")));
                    m_entries.append(entry);
                }
            } else {
                // The entries were already cleared, so the error does not stand beside an old
                // list.
                m_error = l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                             QStringLiteral("chat.pinsLoadFailed"));
            }
            emit changed();
        });
}

void PinsPanelModel::activate(const QString &messageId)
{
    const QString channelId = m_channelId();
    if (channelId.isEmpty() || messageId.isEmpty())
        return;
    // Closing also invalidates a load still under way, so its answer cannot refill the list after
    // the jump.
    setOpen(false);
    m_stores.message.queueJumpTarget(
        JumpTarget{std::nullopt, channelId, messageId, QStringLiteral("reply")});
}

} // namespace corvane::messaging
