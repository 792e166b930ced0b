/*
 * Applies selection changes to the workspace state, each as one step inside update. The three
 * selection setters store one choice and clear the other two, so passing nullopt to one of them
 * leaves nothing selected. The exception is updateSelectedDirectConversationId, which fills in a
 * conversation id while the contact stays selected.
 */
#include "stores/WorkspaceStore.h"

namespace corvane {

void WorkspaceStore::setActiveWorkspace(const QString &workspace)
{
    update([&](WorkspaceState &s) { return assign(s.activeWorkspace, workspace); });
}

void WorkspaceStore::setSelectedFriendId(const std::optional<QString> &friendId)
{
    update([&](WorkspaceState &s) {
        // The results go into variables first because || over the calls themselves would stop at
        // the first true and skip clearing the others.
        const bool a = assign(s.selectedFriendId, friendId);
        const bool b = assign(s.selectedConversationId, std::nullopt);
        const bool c = assign(s.selectedDirectContact, std::nullopt);
        return a || b || c;
    });
}

void WorkspaceStore::setSelectedConversationId(const std::optional<QString> &conversationId)
{
    update([&](WorkspaceState &s) {
        const bool a = assign(s.selectedConversationId, conversationId);
        const bool b = assign(s.selectedFriendId, std::nullopt);
        const bool c = assign(s.selectedDirectContact, std::nullopt);
        return a || b || c;
    });
}

void WorkspaceStore::setSelectedDirectContact(const std::optional<DirectContact> &contact)
{
    update([&](WorkspaceState &s) {
        const bool a = assign(s.selectedDirectContact, contact);
        const bool b = assign(s.selectedFriendId, std::nullopt);
        const bool c = assign(s.selectedConversationId, std::nullopt);
        return a || b || c;
    });
}

void WorkspaceStore::updateSelectedDirectConversationId(const QString &userId,
                                                        const QString &conversationId)
{
    update([&](WorkspaceState &s) {
        // An id that arrives for user A after B was selected is dropped here, so it cannot attach
        // to the wrong contact.
        if (!s.selectedDirectContact || s.selectedDirectContact->userId != userId)
            return false;
        const bool a = assign(s.selectedConversationId, std::optional<QString>(conversationId));
        const bool b = assign(s.selectedDirectContact->directConversationId,
                              std::optional<QString>(conversationId));
        return a || b;
    });
}

void WorkspaceStore::reset()
{
    update([](WorkspaceState &s) { return assign(s, WorkspaceState{}); });
}

} // namespace corvane
