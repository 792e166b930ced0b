/*
 * Edits a group's name in a dialog and sends it to the service. open() copies the conversation's
 * id and current name, save() sends the trimmed name, and the answer updates the store and shows a
 * toast. m_conversationId doubles as the open flag: open() sets it, close() clears it, and it is
 * empty while the dialog is closed.
 */
#include "social/groups/RenameGroupModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "social/conversation/ConversationViewModel.h"
#include "stores/Stores.h"

namespace corvane::social {

RenameGroupModel::RenameGroupModel(Stores &stores, api::Catalogue &catalogue,
                                   l10n::LocaleController &locale, ConversationViewModel &view,
                                   QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
    , m_view(view)
{}

void RenameGroupModel::setName(const QString &name)
{
    // Longer text keeps its first 64 characters, so a pasted name of 70 loses the last 6. The
    // stored name that open() loads is cut the same way.
    const QString kept = name.left(kMaxLength);
    if (kept == m_name)
        return;
    m_name = kept;
    emit nameChanged();
}

void RenameGroupModel::open()
{
    if (!m_view.canRename())
        return;
    // Kept for save(), so the rename goes to this conversation even if the view moves to another
    // one meanwhile.
    m_conversationId = m_view.conversationId();
    const auto found = m_stores.conversation.state().summaries.constFind(m_conversationId);
    setName(found == m_stores.conversation.state().summaries.cend()
                ? QString()
                : found->name.value_or(QString()));
    emit openChanged();
}

void RenameGroupModel::close()
{
    if (m_saving || m_conversationId.isEmpty())
        return;
    m_conversationId.clear();
    emit openChanged();
}

void RenameGroupModel::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
    // canSubmit is announced through nameChanged and depends on m_saving too.
    emit nameChanged();
}

QFuture<bool> RenameGroupModel::save()
{
    if (!canSubmit() || m_conversationId.isEmpty())
        return async::ready(false);
    setSaving(true);
    auto promise = async::startedPromise<bool>();
    async::whenFinishedOwned(
        m_catalogue.conversationApi.updateConversation(m_conversationId, m_name.trimmed()), this,
        [this, promise](std::optional<api::ApiResult<Conversation>> answer) {
            const bool ok = answer && answer->ok();
            // Cleared before close(), which does nothing while m_saving is set.
            setSaving(false);
            if (ok) {
                m_stores.conversation.upsertConversationSummary(answer->value());
                m_stores.toast.success(
                    m_locale.t(QStringLiteral("social.conversationCenter.groupRenamed")));
                close();
            } else {
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                       QStringLiteral("social.groupRenameFailed")));
            }
            promise->addResult(ok);
            promise->finish();
        });
    return promise->future();
}

} // namespace corvane::social
