/*
 * Holds the SQL that builds the database, as an ordered list of steps that are themselves lists of
 * statements. Nothing runs here: Database::migrate() walks the list, executes the statements of
 * each step it still needs inside one transaction and records the step's number in schema_version.
 * A step's place in the list is therefore its version, and the length of the list is the newest
 * version this build knows. The first step creates the whole base schema and the second adds the
 * uploads table.
 */
#include "service/storage/Migrations.h"

namespace corvane::service {

// The position of a step is its only identity. With the two steps here, a new database at version
// 0 runs both, one at version 1 runs only the uploads step, and one at version 3 is refused by
// migrate() as written by a newer service. Changing the text of a step does nothing for a database
// that has already passed it, and inserting or reordering steps would make recorded versions point
// at the wrong SQL. A change to an existing table therefore needs a step of its own at the end.
const QList<QStringList> &schemaMigrations()
{
    // Each string holds one statement, because the SQLite driver prepares one at a time. An index
    // has to follow the table it covers. Foreign keys decide what a delete takes along: removing a
    // server removes its roles, members and channels, removing a category only clears category_id
    // on its channels, and removing a member removes that member's member_roles through the
    // two-column key. References without an ON DELETE clause, such as messages.author_id and
    // servers.owner_id, make SQLite refuse to delete a user who is still referenced. Columns
    // without REFERENCES, such as blocks.blocker_id, keep their rows.
    static const QList<QStringList> steps = {
        {
            QStringLiteral(R"(CREATE TABLE users (
                id TEXT PRIMARY KEY, username TEXT NOT NULL UNIQUE, email TEXT NOT NULL UNIQUE,
                display_name TEXT NOT NULL, password_hash TEXT NOT NULL, avatar_url TEXT,
                status TEXT NOT NULL DEFAULT 'online', is_platform_admin INTEGER NOT NULL DEFAULT 0,
                platform_banned INTEGER NOT NULL DEFAULT 0, is_bot INTEGER NOT NULL DEFAULT 0,
                allow_dm_non_friends INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE legal_acceptances (
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, slug TEXT NOT NULL,
                version TEXT NOT NULL, accepted_at TEXT NOT NULL, PRIMARY KEY (user_id, slug)))"),
            QStringLiteral(R"(CREATE TABLE refresh_tokens (
                token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                expires_at TEXT NOT NULL, used_at TEXT))"),
            QStringLiteral(R"(CREATE TABLE handoff_codes (
                code_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                expires_at TEXT NOT NULL, used_at TEXT))"),
            QStringLiteral(R"(CREATE TABLE servers (
                id TEXT PRIMARY KEY, name TEXT NOT NULL, owner_id TEXT NOT NULL REFERENCES users(id),
                icon_url TEXT, background_url TEXT, created_at TEXT NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE roles (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL, position INTEGER NOT NULL, color_hex TEXT,
                permissions TEXT NOT NULL DEFAULT '', is_default INTEGER NOT NULL DEFAULT 0,
                display_separately INTEGER NOT NULL DEFAULT 0, mentionable INTEGER NOT NULL DEFAULT 0))"),
            QStringLiteral(R"(CREATE TABLE members (
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, nickname TEXT,
                is_muted INTEGER NOT NULL DEFAULT 0, is_text_muted INTEGER NOT NULL DEFAULT 0,
                timed_out_until TEXT, mentions_enabled INTEGER NOT NULL DEFAULT 1,
                joined_at TEXT NOT NULL, PRIMARY KEY (server_id, user_id)))"),
            QStringLiteral(R"(CREATE TABLE member_roles (
                server_id TEXT NOT NULL, user_id TEXT NOT NULL,
                role_id TEXT NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
                PRIMARY KEY (server_id, user_id, role_id),
                FOREIGN KEY (server_id, user_id) REFERENCES members(server_id, user_id) ON DELETE CASCADE))"),
            QStringLiteral(R"(CREATE TABLE categories (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL, position INTEGER NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE channels (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL, topic TEXT, type TEXT NOT NULL,
                category_id TEXT REFERENCES categories(id) ON DELETE SET NULL, position INTEGER NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE overwrites (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                scope TEXT NOT NULL, scope_id TEXT NOT NULL, target_type TEXT NOT NULL,
                target_role_id TEXT, target_user_id TEXT, allow TEXT NOT NULL DEFAULT '',
                deny TEXT NOT NULL DEFAULT ''))"),
            QStringLiteral("CREATE INDEX overwrites_scope ON overwrites(scope_id)"),
            QStringLiteral(R"(CREATE TABLE conversations (
                id TEXT PRIMARY KEY, type TEXT NOT NULL, name TEXT, owner_id TEXT,
                direct_key TEXT UNIQUE, created_at TEXT NOT NULL, updated_at TEXT NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE conversation_members (
                conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                PRIMARY KEY (conversation_id, user_id)))"),
            QStringLiteral(R"(CREATE TABLE messages (
                seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, channel_id TEXT,
                conversation_id TEXT, author_id TEXT NOT NULL REFERENCES users(id),
                content TEXT NOT NULL, created_at TEXT NOT NULL, edited_at TEXT,
                is_deleted INTEGER NOT NULL DEFAULT 0, pinned_at TEXT, reply_to_id TEXT,
                link_preview TEXT))"),
            QStringLiteral("CREATE INDEX messages_channel ON messages(channel_id, seq)"),
            QStringLiteral("CREATE INDEX messages_conversation ON messages(conversation_id, seq)"),
            QStringLiteral(R"(CREATE TABLE attachments (
                id TEXT PRIMARY KEY, message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                object_key TEXT NOT NULL, file_name TEXT NOT NULL, url TEXT NOT NULL,
                content_type TEXT NOT NULL, size_bytes INTEGER NOT NULL, is_image INTEGER NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE reactions (
                message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL, emoji_key TEXT NOT NULL, kind TEXT NOT NULL,
                created_at TEXT NOT NULL, PRIMARY KEY (message_id, user_id, emoji_key)))"),
            QStringLiteral(R"(CREATE TABLE read_states (
                user_id TEXT NOT NULL, channel_id TEXT NOT NULL, last_read_seq INTEGER NOT NULL,
                last_read_message_id TEXT, last_read_at TEXT, PRIMARY KEY (user_id, channel_id)))"),
            QStringLiteral(R"(CREATE TABLE notifications (
                id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                type TEXT NOT NULL, actor_id TEXT, server_id TEXT, channel_id TEXT, message_id TEXT,
                conversation_id TEXT, friendship_id TEXT, title TEXT NOT NULL, body TEXT NOT NULL,
                is_read INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, read_at TEXT))"),
            QStringLiteral("CREATE INDEX notifications_user ON notifications(user_id, created_at)"),
            QStringLiteral(R"(CREATE TABLE invites (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                code TEXT NOT NULL UNIQUE, creator_id TEXT NOT NULL, expires_at TEXT, max_uses INTEGER,
                use_count INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE bans (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL, reason TEXT, is_active INTEGER NOT NULL, created_at TEXT NOT NULL,
                lifted_at TEXT))"),
            QStringLiteral(R"(CREATE TABLE moderation_logs (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                actor_id TEXT NOT NULL, action TEXT NOT NULL, target_user_id TEXT, reason TEXT,
                created_at TEXT NOT NULL))"),
            QStringLiteral(R"(CREATE TABLE friendships (
                id TEXT PRIMARY KEY, requester_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                addressee_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, status TEXT NOT NULL,
                created_at TEXT NOT NULL, accepted_at TEXT))"),
            QStringLiteral(R"(CREATE TABLE blocks (
                blocker_id TEXT NOT NULL, blocked_id TEXT NOT NULL, created_at TEXT NOT NULL,
                PRIMARY KEY (blocker_id, blocked_id)))"),
            QStringLiteral(R"(CREATE TABLE emojis (
                id TEXT PRIMARY KEY, server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL, image_url TEXT NOT NULL, is_animated INTEGER NOT NULL DEFAULT 0))"),
            QStringLiteral(R"(CREATE TABLE notes (
                user_id TEXT NOT NULL, target_id TEXT NOT NULL, content TEXT,
                PRIMARY KEY (user_id, target_id)))"),
            QStringLiteral(R"(CREATE TABLE reports (
                message_id TEXT NOT NULL, reporter_id TEXT NOT NULL, reason TEXT, created_at TEXT NOT NULL,
                PRIMARY KEY (message_id, reporter_id)))"),
        },
        {
            QStringLiteral(R"(CREATE TABLE uploads (
                object_key TEXT PRIMARY KEY, user_id TEXT NOT NULL, purpose TEXT NOT NULL,
                scope_id TEXT NOT NULL, file_name TEXT NOT NULL, content_type TEXT NOT NULL,
                size_bytes INTEGER NOT NULL, created_at TEXT NOT NULL, consumed_at TEXT))"),
        },
    };
    // The list is a function-local static: it is built on the first call, C++ guards that
    // construction against concurrent first calls, and later calls get the same object. The
    // reference stays valid until the program's statics are destroyed, so migrate() can hold it
    // across all its transactions without copying the SQL.
    return steps;
}

} // namespace corvane::service
