/*
 * Backs a dialog in which the user ticks friends and either starts a group or adds people to the
 * open conversation. openNewGroup() and openAddPeople() both go through openWith(), which takes a
 * sorted copy of the friends and sets the mode; the mode then picks the texts and the request.
 * toggle() collects the ticked ids, and submitChoice() sends them through the createGroup callback
 * or addMembers(). While a request runs, m_submitting holds back toggle(), close() and a second
 * submission. Success closes the dialog; failure leaves it open with its ticks.
 */
#include "social/groups/GroupPickerModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "social/conversation/ConversationViewModel.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::social {

GroupPickerModel::GroupPickerModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
{
    // Checks m_o because options has already been moved from. All five must be set: the methods
    // below use them without a check, and Q_ASSERT tests them in debug builds only.
    Q_ASSERT(m_o.stores && m_o.catalogue && m_o.locale && m_o.view && m_o.createGroup);
}

QString GroupPickerModel::title() const
{
    // With no default label, a compiler that warns about unhandled enum values can point out a
    // Mode added later. description() and confirmLabel() have the same shape, so a new mode needs
    // a case in all three.
    switch (m_mode) {
    case Mode::NewGroup:
        return m_o.locale->t(QStringLiteral("app.page.groupModal.title"));
    case Mode::AddToDirect:
        return m_o.locale->t(QStringLiteral("social.conversationCenter.modal.directToGroupTitle"));
    case Mode::AddToGroup:
        return m_o.locale->t(
            QStringLiteral("social.conversationCenter.modal.groupAddMembersTitle"));
    case Mode::Closed:
        break;
    }
    return {};
}

QString GroupPickerModel::description() const
{
    switch (m_mode) {
    case Mode::NewGroup:
        return m_o.locale->t(QStringLiteral("app.page.groupModal.description"));
    case Mode::AddToDirect:
        return m_o.locale->t(
            QStringLiteral("social.conversationCenter.modal.directToGroupDescription"));
    case Mode::AddToGroup:
        return m_o.locale->t(
            QStringLiteral("social.conversationCenter.modal.groupAddMembersDescription"));
    case Mode::Closed:
        break;
    }
    return {};
}

QString GroupPickerModel::confirmLabel() const
{
    switch (m_mode) {
    case Mode::NewGroup:
        return m_o.locale->t(QStringLiteral("app.page.groupModal.confirm"));
    case Mode::AddToDirect:
        return m_o.locale->t(
            QStringLiteral("social.conversationCenter.modal.directToGroupConfirm"));
    case Mode::AddToGroup:
        return m_o.locale->t(
            QStringLiteral("social.conversationCenter.modal.groupAddMembersConfirm"));
    case Mode::Closed:
        break;
    }
    return {};
}

QVariantList GroupPickerModel::contacts() const
{
    QVariantList list;
    for (const Contact &contact : m_contacts)
        list.append(QVariantMap{{QStringLiteral("userId"), contact.userId},
                                {QStringLiteral("displayName"), contact.displayName},
                                {QStringLiteral("username"), contact.username},
                                {QStringLiteral("mark"), contact.displayName.left(1).toUpper()},
                                {QStringLiteral("checked"), m_chosen.contains(contact.userId)}});
    return list;
}

void GroupPickerModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

QString GroupPickerModel::selectedCount() const
{
    return m_o.locale->t(QStringLiteral("social.groupPicker.selectedCount"),
                         {{QStringLiteral("count"), int(m_chosen.size())}});
}

void GroupPickerModel::openNewGroup()
{
    openWith(Mode::NewGroup, {}, QString());
}

void GroupPickerModel::openAddPeople()
{
    const QString id = m_o.view->conversationId();
    const auto found = m_o.stores->conversation.state().summaries.constFind(id);
    if (id.isEmpty() || found == m_o.stores->conversation.state().summaries.cend())
        return;
    // People already in the conversation are not offered: with members u1 and u2 and friends u2
    // and u3, only u3 can be ticked.
    QStringList members;
    for (const ConversationMember &member : found->members)
        members.append(member.userId);
    const bool group = found->type == QLatin1String("group");
    openWith(group ? Mode::AddToGroup : Mode::AddToDirect, members,
             group ? found->name.value_or(QString()) : QString());
}

void GroupPickerModel::openWith(Mode mode, const QStringList &excluded, const QString &name)
{
    // The friends are copied here, so later changes in the friends store do not reach an open
    // picker.
    m_contacts.clear();
    for (const Friend &person : m_o.stores->friends.state().friends) {
        if (!excluded.contains(person.userId))
            m_contacts.append(
                {person.userId,
                 person.displayName.trimmed().isEmpty() ? person.username : person.displayName,
                 person.username});
    }
    std::sort(m_contacts.begin(), m_contacts.end(), [this](const Contact &a, const Contact &b) {
        return m_o.locale->compareText(a.displayName, b.displayName) < 0;
    });
    // The state is complete before the signals go out, because their listeners read it back.
    // setName() stays silent when the name is unchanged; the other two signals are emitted at each
    // opening.
    m_chosen.clear();
    m_mode = mode;
    setName(name);
    emit choiceChanged();
    emit openChanged();
}

void GroupPickerModel::toggle(const QString &userId)
{
    if (m_submitting)
        return;
    // removeOne() tells whether the id was ticked, so an id is in the list at most once. Ticking
    // again puts it at the end: a, b, then a twice leaves b, a.
    if (!m_chosen.removeOne(userId))
        m_chosen.append(userId);
    emit choiceChanged();
}

void GroupPickerModel::close()
{
    if (m_submitting || m_mode == Mode::Closed)
        return;
    m_mode = Mode::Closed;
    emit openChanged();
}

void GroupPickerModel::setSubmitting(bool submitting)
{
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
    // canSubmit depends on m_submitting but is announced through choiceChanged, so without this
    // signal a bound confirm button would keep its old state.
    emit choiceChanged();
}

QFuture<bool> GroupPickerModel::submitChoice()
{
    // The mode is checked as well because close() leaves m_chosen filled, so canSubmit() alone can
    // be true on a closed dialog.
    if (!canSubmit() || m_mode == Mode::Closed)
        return async::ready(false);
    setSubmitting(true);
    QFuture<bool> done;
    if (m_mode == Mode::NewGroup) {
        done = async::continueWith(m_o.createGroup(m_chosen, m_name.trimmed()), this,
                                   [](const api::ApiStatus &status) { return status.ok(); });
    } else {
        done = addMembers(m_o.view->conversationId(), m_mode == Mode::AddToDirect);
    }
    auto promise = async::startedPromise<bool>();
    async::whenFinished(done, this, [this, promise](std::optional<bool> ok) {
        // The order matters: close() does nothing while m_submitting is set, so the flag falls
        // first. The result is added last, so whoever waits on the future finds the dialog already
        // closed. An empty optional counts as a failure.
        setSubmitting(false);
        if (ok && *ok)
            close();
        promise->addResult(ok && *ok);
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> GroupPickerModel::addMembers(const QString &conversationId, bool wasDirect)
{
    const QString name = m_name.trimmed();
    auto promise = async::startedPromise<bool>();
    async::whenFinishedOwned(
        m_o.catalogue->conversationApi.addMembers(
            conversationId, m_chosen, name.isEmpty() ? std::nullopt : std::optional(name)),
        this, [this, wasDirect, promise](std::optional<api::ApiResult<Conversation>> answer) {
            const bool ok = answer && answer->ok();
            if (ok) {
                // A direct conversation comes back as a new group.
                m_o.stores->conversation.upsertConversationSummary(answer->value());
                // Selected only after the summary is stored, so whatever reacts to the new
                // selection can find the conversation there.
                m_o.stores->workspace.setSelectedConversationId(answer->value().id);
                m_o.stores->toast.success(m_o.locale->t(
                    wasDirect ? QStringLiteral("social.conversationCenter.directUpgradedToGroup")
                              : QStringLiteral("social.conversationCenter.membersAdded")));
            } else {
                m_o.stores->toast.error(
                    l10n::errorMessage(m_o.locale->language(), api::failureOf(answer),
                                       QStringLiteral("social.addMembersFailed")));
            }
            promise->addResult(ok);
            promise->finish();
        });
    return promise->future();
}

} // namespace corvane::social
