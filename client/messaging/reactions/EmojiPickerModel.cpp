/*
 * Keeps the custom emoji of one server and turns them, with the fixed built-in ones, into lists
 * for QML. setServer() drops what was loaded and opened() asks the service for the new list, which
 * custom() maps to rows on each read. A run number ties an answer to its request, so an answer for
 * a server left meanwhile is ignored.
 */
#include "messaging/reactions/EmojiPickerModel.h"

#include "api/ServerApi.h"
#include "async/Async.h"
#include "messaging/reactions/ReactionRules.h"

namespace corvane::messaging {

EmojiPickerModel::EmojiPickerModel(api::ServerApi &servers, ImagePolicy imagePolicy,
                                   QObject *parent)
    : QObject(parent)
    , m_servers(servers)
    , m_imagePolicy(std::move(imagePolicy))
{}

QStringList EmojiPickerModel::builtIn() const
{
    return builtInEmoji();
}

QVariantList EmojiPickerModel::custom() const
{
    QVariantList list;
    for (const CustomEmoji &emoji : m_emoji) {
        const QUrl url(emoji.imageUrl);
        const QString detail = emoji.isExternal ? emoji.sourceServerName : QString();
        list.append(QVariantMap{
            {QStringLiteral("id"), emoji.id},
            {QStringLiteral("name"), emoji.name},
            {QStringLiteral("imageUrl"),
             m_imagePolicy && url.isValid() && m_imagePolicy(url) ? url.toString() : QString()},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("tooltip"),
             detail.isEmpty() ? emoji.name : emoji.name + QStringLiteral(" \u2022 ") + detail},
        });
    }
    return list;
}

void EmojiPickerModel::setServer(const QString &serverId)
{
    if (serverId == m_serverId)
        return;
    // A new run number makes a pending answer fail its check. That answer then returns before it
    // clears m_loading, so the flag has to be cleared here.
    ++m_run;
    m_serverId = serverId;
    m_emoji.clear();
    m_loading = false;
    emit changed();
}

void EmojiPickerModel::opened()
{
    // An empty list stands for not loaded, so a server without custom emoji, or one whose load
    // failed, is asked again at each opening.
    if (m_serverId.isEmpty() || !m_emoji.isEmpty() || m_loading)
        return;
    const quint64 run = ++m_run;
    m_loading = true;
    emit changed();
    async::whenFinishedOwned(m_servers.getEmojis(m_serverId), this,
                             [this, run](std::optional<api::ApiResult<QList<CustomEmoji>>> answer) {
                                 if (run != m_run)
                                     return;
                                 m_loading = false;
                                 // A failure leaves the list empty: the picker says there are none.
                                 if (answer && answer->ok())
                                     m_emoji = answer->value();
                                 emit changed();
                             });
}

} // namespace corvane::messaging
