#pragma once

#include "records/UserRecords.h"
#include "stores/Store.h"

#include <optional>

namespace corvane {

struct WorkspaceState
{
    QString activeWorkspace = QStringLiteral("server"); // or "friends"
    std::optional<QString> selectedFriendId;
    std::optional<QString> selectedConversationId;
    std::optional<DirectContact> selectedDirectContact;

    friend bool operator==(const WorkspaceState &, const WorkspaceState &) = default;
};

// Which half of the main view is shown and what is selected in the social home. At most one
// of friend, conversation and direct contact is selected.
class WorkspaceStore : public Store<WorkspaceState>
{
public:
    WorkspaceStore() = default;

    void setActiveWorkspace(const QString &workspace);
    void setSelectedFriendId(const std::optional<QString> &friendId);
    void setSelectedConversationId(const std::optional<QString> &conversationId);
    void setSelectedDirectContact(const std::optional<DirectContact> &contact);
    void updateSelectedDirectConversationId(const QString &userId, const QString &conversationId);
    void reset();
};

} // namespace corvane
