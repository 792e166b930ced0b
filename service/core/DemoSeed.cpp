/*
 * Writes demo data straight into the database: a whole community, or a long history for one
 * channel. The community is built in order of dependence, from users to servers, roles, channels,
 * messages, friendships and a group conversation, since each step needs ids made earlier. The list
 * of user ids keeps the order of the user table, and later steps pick people by their position in
 * it. Each of the two seeders does its inserts in one transaction, committed at the end, and takes
 * its times from the context's clock.
 */
#include "service/core/DemoSeed.h"

#include "service/api/ApiContext.h"
#include "service/api/ServerRoutes.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace corvane::service {

namespace {

struct DemoUser
{
    const char *username;
    const char *displayName;
};

// The order matters: the seeding picks users by index, with 0 owning the first server and 1 the
// second, so a new entry belongs at the end. The first user name is also what the check for
// existing demo data looks for.
constexpr DemoUser kUsers[] = {{"ada", "Ada Quill"},
                               {"bora", "Bora Kaya"},
                               {"cem", "Cem Aydin"},
                               {"deniz", "Deniz Er"},
                               {"eli", "Eli Marsh"}};

// Answers the new id so that messages can be attached to the channel. An empty categoryId puts the
// channel outside any category.
QString addChannel(ApiContext &ctx, const QString &serverId, const QString &categoryId,
                   const QString &name, const QString &type, int position)
{
    const QString id = ApiContext::newId();
    // The empty id is bound as NULL, because an empty string would be stored as a value instead of
    // as no category.
    ctx.db.exec(QStringLiteral("INSERT INTO channels (id, server_id, name, type, category_id, "
                               "position) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, serverId, name, type, categoryId.isEmpty() ? QVariant() : QVariant(categoryId),
                 position});
    return id;
}

QString addCategory(ApiContext &ctx, const QString &serverId, const QString &name, int position)
{
    const QString id = ApiContext::newId();
    ctx.db.exec(QStringLiteral(
                    "INSERT INTO categories (id, server_id, name, position) VALUES (?, ?, ?, ?)"),
                {id, serverId, name, position});
    return id;
}

QString addRole(ApiContext &ctx, const QString &serverId, const QString &name, int position,
                const QString &color, const QStringList &permissions)
{
    const QString id = ApiContext::newId();
    // The permissions are stored as comma-separated names, the form that permission::parse splits
    // again. is_default is not named here, so it takes the table's default.
    ctx.db.exec(QStringLiteral("INSERT INTO roles (id, server_id, name, position, color_hex, "
                               "permissions, display_separately, mentionable) "
                               "VALUES (?, ?, ?, ?, ?, ?, 1, 1)"),
                {id, serverId, name, position, color, permissions.join(u',')});
    return id;
}

} // namespace

QStringList seedDemo(ApiContext &ctx)
{
    QStringList lines{QStringLiteral("Demo accounts (user name / password):")};
    // The password rule is repeated where the accounts are inserted below. Both places must change
    // together, or the printed passwords would not sign in.
    for (const DemoUser &user : kUsers) {
        const QString username = QLatin1String(user.username);
        lines.append(
            QStringLiteral("  %1 / %2").arg(username, username + QStringLiteral("-demo-pass")));
    }
    // Already there: tell the accounts again, change nothing.
    if (ctx.db.one(QStringLiteral("SELECT 1 FROM users WHERE username = 'ada'")))
        return lines;

    // Opened only after the check above, so a repeated start writes nothing.
    Transaction transaction(ctx.db);
    // Three days back leaves room for the histories below, which run forward from this moment for
    // a few hours.
    const QDateTime start = ctx.clock().toUTC().addDays(-3);
    QStringList ids;
    for (const DemoUser &user : kUsers) {
        const QString id = ApiContext::newId();
        const QString username = QLatin1String(user.username);
        const QString password = username + QStringLiteral("-demo-pass");
        // The .invalid domain is reserved and never resolves, so no mail can reach anyone through
        // these accounts.
        ctx.db.exec(QStringLiteral("INSERT INTO users (id, username, email, display_name, "
                                   "password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                    {id, username, username + QStringLiteral("@demo.invalid"),
                     QLatin1String(user.displayName),
                     crypto::hashPassword(password, ctx.settings.passwordHashing),
                     start.toString(Qt::ISODateWithMs)});
        ids.append(id);
    }

    // Two servers: ada owns the first, bora the second; everyone is in the first.
    const QString studio = createServer(ctx, ids[0], QStringLiteral("Corvane Studio"));
    const QString games = createServer(ctx, ids[1], QStringLiteral("Game Night"));
    // Clears any channels that came with the new servers, so they hold just the ones added below.
    // This has to stay after both servers are created and before the first addChannel call.
    ctx.db.exec(QStringLiteral("DELETE FROM channels WHERE server_id IN (?, ?)"), {studio, games});
    for (const QString &id : ids.mid(1))
        addMember(ctx, studio, id);
    // These two and the owner, index 1, are the three who write in this server's lobby further
    // down.
    addMember(ctx, games, ids[0]);
    addMember(ctx, games, ids[2]);

    // Position 2 ranks above the next role's 1. canModerate compares these numbers, so a holder of
    // this role can kick someone whose highest role is the lower one, as 1 < 2.
    const QString moderators =
        addRole(ctx, studio, QStringLiteral("Moderators"), 2, QStringLiteral("#e67e22"),
                {QStringLiteral("KickMembers"), QStringLiteral("MuteMembers"),
                 QStringLiteral("ManageMessages"), QStringLiteral("TimeoutMembers"),
                 QStringLiteral("ManageRoles"), QStringLiteral("MoveMembers")});
    const QString crew = addRole(ctx, studio, QStringLiteral("Crew"), 1, QStringLiteral("#3498db"),
                                 {QStringLiteral("CreateChannels")});
    // Only indexes 1 and 2 receive a role here; the users after them are given none, which shows
    // the plain member's view.
    ctx.db.exec(
        QStringLiteral("INSERT INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)"),
        {studio, ids[1], moderators});
    ctx.db.exec(
        QStringLiteral("INSERT INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)"),
        {studio, ids[2], crew});

    // Channel positions start again at 0 in each of these two categories, so they order channels
    // within a category and not across the server.
    const QString text = addCategory(ctx, studio, QStringLiteral("Text"), 0);
    const QString voice = addCategory(ctx, studio, QStringLiteral("Voice"), 1);
    const QString general =
        addChannel(ctx, studio, text, QStringLiteral("general"), QStringLiteral("text"), 0);
    const QString design =
        addChannel(ctx, studio, text, QStringLiteral("design"), QStringLiteral("text"), 1);
    addChannel(ctx, studio, text, QStringLiteral("announcements"), QStringLiteral("text"), 2);
    addChannel(ctx, studio, voice, QStringLiteral("Lounge"), QStringLiteral("voice"), 0);
    addChannel(ctx, studio, voice, QStringLiteral("Meeting room"), QStringLiteral("voice"), 1);
    const QString gamesText = addCategory(ctx, games, QStringLiteral("Chat"), 0);
    const QString lobby =
        addChannel(ctx, games, gamesText, QStringLiteral("lobby"), QStringLiteral("text"), 0);
    // The empty category id leaves this channel outside the category that holds the lobby.
    addChannel(ctx, games, QString(), QStringLiteral("Party"), QStringLiteral("voice"), 1);

    const QStringList lines_ = {QStringLiteral("Morning all!"),
                                QStringLiteral("Has anyone seen the new build?"),
                                QStringLiteral("Looks good to me."),
                                QStringLiteral("I pushed the fix for the login screen."),
                                QStringLiteral("Lunch at noon?"),
                                QStringLiteral("The voice room is open."),
                                QStringLiteral("Let us review the design doc tomorrow."),
                                QStringLiteral("Thanks!")};
    // One helper fills both channels and conversations: `column` names the owning column and
    // `owner` holds its id. A column name cannot be bound as a parameter, so it is put into the
    // SQL text and must be a constant from this code, never outside input.
    auto post = [&](const QString &column, const QString &owner, const QStringList &authors,
                    int count) {
        for (int i = 0; i < count; ++i) {
            // Messages lie 97 seconds apart. The last of 240 is at 239 * 97 = 23183 seconds, under
            // six and a half hours after the start and well before now.
            const QDateTime at = start.addSecs(i * 97);
            ctx.db.exec(QStringLiteral("INSERT INTO messages (id, %1, author_id, content, "
                                       "created_at) VALUES (?, ?, ?, ?, ?)")
                            .arg(column),
                        {ApiContext::newId(), owner, authors[i % authors.size()],
                         QStringLiteral("%1 (#%2)").arg(lines_[i % lines_.size()]).arg(i + 1),
                         at.toString(Qt::ISODateWithMs)});
        }
    };
    post(QStringLiteral("channel_id"), general, ids, 240);
    post(QStringLiteral("channel_id"), design, ids.mid(0, 3), 60);
    post(QStringLiteral("channel_id"), lobby, {ids[0], ids[1], ids[2]}, 40);

    // Friendships: ada with bora and cem; a pending request from deniz to ada.
    auto friendship = [&](int a, int b, bool accepted) {
        // The first index is the one who asked. A pending request has a NULL accepted_at, and an
        // accepted one reuses the creation time.
        ctx.db.exec(QStringLiteral("INSERT INTO friendships (id, requester_id, addressee_id, "
                                   "status, created_at, accepted_at) VALUES (?, ?, ?, ?, ?, ?)"),
                    {ApiContext::newId(), ids[a], ids[b],
                     accepted ? QStringLiteral("accepted") : QStringLiteral("pending"),
                     start.toString(Qt::ISODateWithMs),
                     accepted ? QVariant(start.toString(Qt::ISODateWithMs)) : QVariant()});
    };
    friendship(0, 1, true);
    friendship(0, 2, true);
    friendship(3, 0, false);

    const QString group = ApiContext::newId();
    ctx.db.exec(QStringLiteral("INSERT INTO conversations (id, type, name, owner_id, created_at, "
                               "updated_at) VALUES (?, 'group', ?, ?, ?, ?)"),
                {group, QStringLiteral("Release crew"), ids[0], start.toString(Qt::ISODateWithMs),
                 start.toString(Qt::ISODateWithMs)});
    // The owner needs a member row too: HubBridge::canJoinConversation looks only at this table,
    // so owner_id alone would not let the owner in.
    for (int i : {0, 1, 2})
        ctx.db.exec(
            QStringLiteral(
                "INSERT INTO conversation_members (conversation_id, user_id) VALUES (?, ?)"),
            {group, ids[i]});
    post(QStringLiteral("conversation_id"), group, {ids[0], ids[1], ids[2]}, 30);

    transaction.commit();
    return lines;
}

// The servers are matched by name, so these two names must stay equal to those in seedDemo. A
// renamed server is no longer found, and the list is empty when none matches.
QStringList demoServerIds(ApiContext &ctx)
{
    QStringList ids;
    const auto rows = ctx.db.all(QStringLiteral(
        "SELECT id FROM servers WHERE name IN ('Corvane Studio', 'Game Night') ORDER BY name"));
    for (const QSqlRecord &row : rows)
        ids.append(row.value(0).toString());
    return ids;
}

bool seedChannelHistory(ApiContext &ctx, const QString &channelId, int count)
{
    QStringList authors;
    // The join leads from the channel to the members of its server, so an unknown channel gives no
    // rows. Sorting by user id makes the turns the same on each run.
    QSqlQuery members =
        ctx.db.exec(QStringLiteral("SELECT m.user_id FROM members m JOIN channels c ON "
                                   "c.server_id = m.server_id WHERE c.id = ? ORDER BY m.user_id"),
                    {channelId});
    while (members.next())
        authors.append(members.value(0).toString());
    // Returning here also keeps the remainder by authors.size() below from dividing by zero.
    if (authors.isEmpty())
        return false;
    const QDateTime end = ctx.clock().toUTC();
    Transaction transaction(ctx.db);
    for (int i = 0; i < count; ++i) {
        // Counting from 0, the messages numbered 1, 8, 15 and so on carry the link.
        const QString content =
            i % 7 == 0
                ? QStringLiteral("See https://example.com/page/%1 for the notes, and tell the "
                                 "others.")
                      .arg(i + 1)
                : QStringLiteral("Message %1 of a long day in a busy channel.").arg(i + 1);
        // Integer division gives each author three messages in a row: with four authors, i = 0 to
        // 2 go to the first, 3 to 5 to the second, and 12 to 14 to the first again. The offset
        // ends at zero: for a count of 100, i = 0 lies 396 seconds back and i = 99 is now. The
        // cast makes the multiplication 64-bit, so a large count does not overflow there.
        ctx.db.exec(QStringLiteral("INSERT INTO messages (id, channel_id, author_id, content, "
                                   "created_at) VALUES (?, ?, ?, ?, ?)"),
                    {ApiContext::newId(), channelId, authors.at((i / 3) % authors.size()), content,
                     end.addSecs(qint64(i - count + 1) * 4).toString(Qt::ISODateWithMs)});
    }
    transaction.commit();
    return true;
}

} // namespace corvane::service
