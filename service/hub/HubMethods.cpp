/*
 * Runs the methods clients call by name and reports success or an error text for each. A call is
 * matched against a table of names, its single id is validated, and the directory is asked for
 * permission before a connection is added to a group or a typing event is sent. Joining and
 * leaving change the shared group records, while typing leaves them alone and goes out through the
 * relay given at construction. Failures are returned as outcomes, so the caller decides whether
 * the client hears of them.
 */
#include "service/hub/HubMethods.h"

#include "service/core/RealtimeEvents.h"
#include "service/hub/HubClientConnection.h"
#include "service/hub/HubGroups.h"
#include "service/hub/HubLog.h"

#include <QJsonObject>

namespace corvane::service::hub {

namespace {

// Ids are opaque text to the hub; this only keeps absurd values out of group names and logs.
constexpr qsizetype maxIdLength = 128;

// Accepts exactly one argument, a JSON string of 1 to 128 UTF-16 units. A number such as 42, an
// empty string, a string of 129 units or a second argument all give nothing.
std::optional<QString> singleId(const QJsonArray &arguments)
{
    if (arguments.size() != 1 || !arguments.at(0).isString())
        return std::nullopt;
    const QString id = arguments.at(0).toString();
    if (id.isEmpty() || id.size() > maxIdLength)
        return std::nullopt;
    return id;
}

} // namespace

// The directory and the groups are held by reference and must outlive this object.
HubMethods::HubMethods(HubDirectory &directory, HubGroups &groups, Relay relay)
    : m_directory(directory)
    , m_groups(groups)
    , m_relay(std::move(relay))
{}

MethodOutcome HubMethods::invoke(HubClientConnection &caller, const QString &target,
                                 const QJsonArray &arguments)
{
    // Names match without regard to case, so "joinchannel" and "JoinChannel" reach the same
    // method.
    const auto is = [&target](QLatin1String name) {
        return target.compare(name, Qt::CaseInsensitive) == 0;
    };
    const QString &user = caller.userId();

    // Handled before the table because every method listed there requires an id, while this one
    // refuses arguments.
    if (is(QLatin1String("Ping"))) {
        if (!arguments.isEmpty())
            return MethodOutcome::failed(QStringLiteral("Ping takes no arguments."));
        return MethodOutcome::done();
    }

    enum class Kind
    {
        JoinServer,
        LeaveServer,
        JoinChannel,
        LeaveChannel,
        JoinConversation,
        LeaveConversation,
        StartTyping,
        StartConversationTyping
    };
    static const std::pair<QLatin1String, Kind> names[] = {
        {QLatin1String("JoinServer"), Kind::JoinServer},
        {QLatin1String("LeaveServer"), Kind::LeaveServer},
        {QLatin1String("JoinChannel"), Kind::JoinChannel},
        {QLatin1String("LeaveChannel"), Kind::LeaveChannel},
        {QLatin1String("JoinConversation"), Kind::JoinConversation},
        {QLatin1String("LeaveConversation"), Kind::LeaveConversation},
        {QLatin1String("StartTyping"), Kind::StartTyping},
        {QLatin1String("StartConversationTyping"), Kind::StartConversationTyping},
    };
    const auto found = std::find_if(std::begin(names), std::end(names),
                                    [&is](const auto &entry) { return is(entry.first); });
    if (found == std::end(names))
        return MethodOutcome::failed(QStringLiteral("Unknown hub method '%1'").arg(target));

    const auto id = singleId(arguments);
    if (!id) {
        // The message uses the table's spelling of the name, not the one the client sent.
        return MethodOutcome::failed(QStringLiteral("%1 takes one id argument.").arg(found->first));
    }
    switch (found->second) {
    case Kind::JoinServer:
        // The permission is looked up as the argument is evaluated, before join() runs, and is
        // looked up anew on each attempt, even for a group the caller is already in.
        return join(caller, groups::server(*id), m_directory.canJoinServer(user, *id),
                    QStringLiteral("Not a member of this server."));
    case Kind::LeaveServer:
        // Leaving needs no permission and succeeds even when the caller was not in the group,
        // since the removal then does nothing.
        m_groups.remove(groups::server(*id), &caller);
        return MethodOutcome::done();
    case Kind::JoinChannel:
        return join(caller, groups::channel(*id), m_directory.canJoinChannel(user, *id),
                    QStringLiteral("This channel cannot be joined."));
    case Kind::LeaveChannel:
        m_groups.remove(groups::channel(*id), &caller);
        return MethodOutcome::done();
    case Kind::JoinConversation:
        return join(caller, groups::conversation(*id), m_directory.canJoinConversation(user, *id),
                    QStringLiteral("Not a member of this conversation."));
    case Kind::LeaveConversation:
        m_groups.remove(groups::conversation(*id), &caller);
        return MethodOutcome::done();
    case Kind::StartTyping:
        // Typing checks the permission itself and does not ask whether the caller has joined the
        // group. Somebody who lost access since joining is therefore refused here.
        if (!m_directory.canJoinChannel(user, *id))
            return MethodOutcome::failed(QStringLiteral("This channel cannot be joined."));
        return typing(caller, groups::channel(*id), QStringLiteral("TypingStarted"),
                      QStringLiteral("channelId"), *id);
    case Kind::StartConversationTyping:
        if (!m_directory.canJoinConversation(user, *id))
            return MethodOutcome::failed(QStringLiteral("Not a member of this conversation."));
        return typing(caller, groups::conversation(*id),
                      QStringLiteral("ConversationTypingStarted"), QStringLiteral("conversationId"),
                      *id);
    }
    return MethodOutcome::done();
}

// Adds the caller only when the check already made by invoke() passed. A refusal is logged and
// leaves the groups as they were; joining twice is harmless because the groups ignore a repeat.
MethodOutcome HubMethods::join(HubClientConnection &caller, const QString &group, bool allowed,
                               const QString &refusal)
{
    if (!allowed) {
        qCInfo(lcServiceHub) << "connection" << caller.connectionId() << "refused group" << group;
        return MethodOutcome::failed(refusal);
    }
    m_groups.add(group, &caller);
    return MethodOutcome::done();
}

// Builds the event from the directory's record of the user, so a client cannot choose the name
// shown to others. The key of the id differs between channels and conversations and is passed in.
MethodOutcome HubMethods::typing(HubClientConnection &caller, const QString &group,
                                 const QString &target, const QString &idKey, const QString &id)
{
    const auto typist = m_directory.typist(caller.userId());
    if (!typist)
        return MethodOutcome::failed(QStringLiteral("Unknown user."));
    const QJsonObject payload{{idKey, id},
                              {QStringLiteral("userId"), caller.userId()},
                              {QStringLiteral("username"), typist->username},
                              {QStringLiteral("displayName"), typist->displayName}};
    // The exception is by user, not by connection, so the typist's other open connections do not
    // get the event either.
    m_relay(group, target, QJsonArray{payload}, caller.userId());
    return MethodOutcome::done();
}

} // namespace corvane::service::hub
