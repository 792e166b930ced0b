#pragma once

#include "records/ServerRecords.h"
#include "records/VoiceRecords.h"
#include "servers/channels/ChannelLayout.h"
#include "stores/KeyedList.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::servers {

// One row of the flattened tree: a category header, a channel, or a participant under a voice
// channel.
struct TreeRow
{
    enum class Kind
    {
        Category,
        Channel,
        Participant
    };

    Kind kind = Kind::Channel;
    QString key;        // unique among the rows; kept across updates so views keep their delegates
    QString id;         // the category's, the channel's, or the participant's user id
    QString channelId;  // a channel's own, a participant's channel
    QString categoryId; // a category's own, a channel's category; empty at the top level
    QString name;
    bool isVoice = false;
    int depth = 0;
    // Where a category or an uncategorised channel stands in the top level, else -1.
    int topIndex = -1;
    // Where a channel stands in its category's list, else -1.
    int listIndex = -1;
    int childCount = 0; // a category's channels, shown or not
    bool collapsed = false;
    bool active = false;
    bool unread = false;
    bool connected = false;
    QString badge; // empty: none
    // Participants only.
    bool speaking = false;
    bool isBot = false;
    bool draggable = false; // the user may move this participant to another voice channel
    // In the user's own voice channel only: the dictionary keys of the screen share badge's
    // and the microphone icon's titles (empty: none shown), and the other marks.
    QString liveKey;
    QString micKey;
    bool serverMuted = false;
    bool deafened = false;
    bool locallyMuted = false;
    QString initial;
    QString avatarUrl;

    friend bool operator==(const TreeRow &, const TreeRow &) = default;
};

// Everything the rows are made of, taken from the stores by the model.
struct TreeInputs
{
    ChannelLayout layout;
    QString locale;
    QSet<QString> collapsed;
    std::optional<QString> activeChannelId;
    QHash<QString, int> unreadCounts;
    QMap<QString, int> mentionCounts;
    std::optional<QString> connectedChannelId; // the user's voice room, when it is a channel
    QList<VoiceParticipant> roomParticipants;  // live, for the connected channel
    QHash<QString, QList<VoiceParticipant>> channelParticipants;
    QStringList locallyMuted;
    KeyedList<ServerMember> members;
    std::optional<QString> me;
    std::optional<QString> myAvatarUrl;
    QSet<QString> movableUsers; // participants the user may drag to another voice channel
    QSet<QString> screenSharers;
    std::optional<QString> activeScreenShareUserId;
    bool deafened = false; // the user, in their voice room
};

// "99+" above 99, nothing at 0 or below.
QString countBadge(int count);

// Speakers first, the others keeping their order: a speaker is speaking, not muted, and not
// muted by the user on this computer.
QList<VoiceParticipant> speakersFirst(QList<VoiceParticipant> participants,
                                      const QStringList &locallyMuted);

QList<TreeRow> buildTreeRows(const TreeInputs &inputs);

// The drop target under the pointer while `dragged` is dragged: over row `row` at `fraction`
// of its height (0 top, 1 bottom), or below the last row when `row` equals the row count.
// A channel row takes the slot before or after it; a category header takes a channel into
// the category (its top third: the top-level slot before it); a category only lands between
// top-level entries. None where the dragged item cannot go.
std::optional<DropTarget> dropTargetAt(const QList<TreeRow> &rows, int row, double fraction,
                                       LayoutItem::Kind dragged);

} // namespace corvane::servers
