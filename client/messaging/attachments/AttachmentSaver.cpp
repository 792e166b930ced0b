/*
 * Asks the message service for an attachment's access address, either to publish it for display in
 * refreshAddress() or to download from it in save(). The two keep separate state: m_asked only
 * grows, while m_saving holds an id from the start of a save until end(). A save runs through two
 * callbacks in turn, first the address, then the download, and both its failure branch and its
 * download branch finish in end(), which frees the id for another save.
 */
#include "messaging/attachments/AttachmentSaver.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/attachments/AttachmentTransfers.h"
#include "stores/Stores.h"

namespace corvane::messaging {

AttachmentSaver::AttachmentSaver(Stores &stores, api::MessageApi &messages,
                                 l10n::LocaleController &locale, AttachmentTransfers *transfers,
                                 ImagePolicy imagePolicy, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_messages(messages)
    , m_locale(locale)
    , m_transfers(transfers)
    , m_imagePolicy(std::move(imagePolicy))
{}

void AttachmentSaver::refreshAddress(const QString &channelId, const QString &messageId,
                                     const QString &attachmentId)
{
    if (attachmentId.isEmpty() || m_asked.contains(attachmentId))
        return;
    // Marked before the answer is known and not unmarked on failure, so repeated calls for the
    // same attachment send no further request.
    m_asked.insert(attachmentId);
    async::whenFinishedOwned(m_messages.getAttachmentAccessUrl(channelId, messageId, attachmentId),
                             this,
                             [this, attachmentId](std::optional<api::ApiResult<QString>> address) {
                                 if (!address || !address->ok())
                                     return;
                                 const QUrl url(address->value());
                                 // An address is kept only if the policy accepts it; with no
                                 // policy set, none is.
                                 if (!url.isValid() || !m_imagePolicy || !m_imagePolicy(url))
                                     return;
                                 m_addresses.insert(attachmentId, url.toString());
                                 emit addressesChanged();
                             });
}

void AttachmentSaver::save(const QString &channelId, const QString &messageId,
                           const QString &attachmentId, const QString &fileName)
{
    // A second save of the same attachment is ignored while the first runs; different attachments
    // can be saved side by side.
    if (m_saving.contains(attachmentId))
        return;
    m_saving.insert(attachmentId);
    emit savingChanged();
    const QString failed = m_locale.t(QStringLiteral("chat.fileSaveFailed"));
    // Requests a new address even if refreshAddress() already stored one.
    async::whenFinishedOwned(
        m_messages.getAttachmentAccessUrl(channelId, messageId, attachmentId), this,
        [=, this](std::optional<api::ApiResult<QString>> address) {
            // m_transfers may be null, and must be tested before the call below; the save then
            // ends like a failed request, with a toast and an empty path.
            if (!address || !address->ok() || !m_transfers) {
                m_stores.toast.error(l10n::errorMessage(m_locale.language(),
                                                        api::failureOf(address),
                                                        QStringLiteral("chat.fileSaveFailed")));
                end(attachmentId, {});
                return;
            }
            async::whenFinished(m_transfers->save(address->value(), fileName), this,
                                [=, this](std::optional<SaveOutcome> outcome) {
                                    // No outcome at all counts as a failure. Errors are tested
                                    // before cancelled(), so only a cancel without an error ends
                                    // without a toast.
                                    if (!outcome || !outcome->error.isEmpty())
                                        m_stores.toast.error(failed);
                                    else if (!outcome->cancelled())
                                        m_stores.toast.success(
                                            m_locale.t(QStringLiteral("chat.fileSaved")));
                                    end(attachmentId, outcome ? outcome->path : QString());
                                });
        });
}

void AttachmentSaver::end(const QString &attachmentId, const QString &path)
{
    // Removed before the signals go out, so a slot that reads saving() no longer sees the id, and
    // one that calls save() again isn't turned away.
    m_saving.remove(attachmentId);
    emit savingChanged();
    emit finished(attachmentId, path);
}

} // namespace corvane::messaging
