/*
 * Converts messages and the records nested in them between JSON and plain structs, and cuts the
 * memory that a list of messages needs. Parsing goes through an ObjectReader per record: a
 * malformed reply, attachment, reaction or preview makes the whole message fail, with the path to
 * the fault in the error text. Writing mirrors the reading field by field, with absent optionals
 * sent as null. shareRepeatedText is a separate pass over messages that are already parsed.
 */
#include "records/MessageRecords.h"

#include "records/JsonReader.h"

#include <QSet>

namespace corvane {

using json::ObjectReader;

std::optional<MessageAttachment> MessageAttachment::fromJson(const QJsonValue &value,
                                                             QString *error)
{
    ObjectReader r(value, "MessageAttachment");
    MessageAttachment a;
    a.id = r.id("id");
    a.fileName = r.text("fileName");
    a.url = r.text("url");
    a.contentType = r.text("contentType");
    // Must be a whole number of magnitude up to 2^53; absent or null gives 0.
    a.sizeBytes = r.integer64("sizeBytes");
    a.isImage = r.boolean("isImage", false);
    return r.finish(std::move(a), error);
}

QJsonObject MessageAttachment::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("url"), url},
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("sizeBytes"), sizeBytes},
        {QStringLiteral("isImage"), isImage},
    };
}

std::optional<MessageReaction> MessageReaction::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "MessageReaction");
    MessageReaction x;
    // Read as required text, not as an id: a missing key fails the reaction, but an empty one
    // passes.
    x.key = r.requiredText("key");
    x.kind = r.text("kind", QStringLiteral("unicode"));
    x.unicodeEmoji = r.nullableText("unicodeEmoji");
    // Optional whatever the kind says; no rule here ties kind to unicodeEmoji or customEmoji.
    x.customEmoji = r.nullableObject<CustomEmoji>("customEmoji");
    x.count = r.integer("count");
    x.reactedByCurrentUser = r.boolean("reactedByCurrentUser", false);
    return r.finish(std::move(x), error);
}

QJsonObject MessageReaction::toJson() const
{
    return QJsonObject{
        {QStringLiteral("key"), key},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("unicodeEmoji"), json::nullable(unicodeEmoji)},
        {QStringLiteral("customEmoji"), json::nullableRecord(customEmoji)},
        {QStringLiteral("count"), count},
        {QStringLiteral("reactedByCurrentUser"), reactedByCurrentUser},
    };
}

std::optional<MessageReply> MessageReply::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "MessageReply");
    MessageReply x;
    x.id = r.id("id");
    // An empty authorId stands for a reply whose author was absent or null. A present "" is
    // refused by nullableId.
    x.authorId = r.nullableId("authorId").value_or(QString());
    x.authorDisplayName = r.text("authorDisplayName");
    x.authorAvatarUrl = r.nullableText("authorAvatarUrl");
    x.content = r.text("content");
    x.isDeleted = r.boolean("isDeleted", false);
    return r.finish(std::move(x), error);
}

QJsonObject MessageReply::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("authorId"), authorId},
        {QStringLiteral("authorDisplayName"), authorDisplayName},
        {QStringLiteral("authorAvatarUrl"), json::nullable(authorAvatarUrl)},
        {QStringLiteral("content"), content},
        {QStringLiteral("isDeleted"), isDeleted},
    };
}

std::optional<LinkPreview> LinkPreview::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "LinkPreview");
    LinkPreview p;
    // The address is the one field a preview cannot do without; the others stay empty optionals
    // when absent or null.
    p.url = r.requiredText("url");
    p.siteName = r.nullableText("siteName");
    p.title = r.nullableText("title");
    p.description = r.nullableText("description");
    p.imageUrl = r.nullableText("imageUrl");
    return r.finish(std::move(p), error);
}

QJsonObject LinkPreview::toJson() const
{
    return QJsonObject{
        {QStringLiteral("url"), url},
        {QStringLiteral("siteName"), json::nullable(siteName)},
        {QStringLiteral("title"), json::nullable(title)},
        {QStringLiteral("description"), json::nullable(description)},
        {QStringLiteral("imageUrl"), json::nullable(imageUrl)},
    };
}

std::optional<Message> Message::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Message");
    Message m;
    m.id = r.id("id");
    // Neither channelId nor conversationId is required, and no check demands that one of them be
    // set. Absent or null turns into an empty string, which toJson tests to choose the keys it
    // writes.
    m.channelId = r.nullableId("channelId").value_or(QString());
    m.conversationId = r.nullableId("conversationId").value_or(QString());
    m.authorId = r.nullableId("authorId").value_or(QString());
    m.authorUsername = r.text("authorUsername");
    m.authorDisplayName = r.text("authorDisplayName");
    m.authorAvatarUrl = r.nullableText("authorAvatarUrl");
    m.content = r.text("content");
    // Times are kept as the text received; their format is not checked here.
    m.createdAt = r.text("createdAt");
    m.editedAt = r.nullableText("editedAt");
    m.isDeleted = r.boolean("isDeleted", false);
    m.pinnedAt = r.nullableText("pinnedAt");
    // A reply has its own smaller record with no replyTo field, so parsing does not recurse along
    // a chain of replies.
    m.replyTo = r.nullableObject<MessageReply>("replyTo");
    m.attachments = r.list<MessageAttachment>("attachments");
    // A bad count in the first reaction is reported as "Message.reactions[0]:
    // MessageReaction.count: expected a whole number".
    m.reactions = r.list<MessageReaction>("reactions");
    m.linkPreview = r.nullableObject<LinkPreview>("linkPreview");
    return r.finish(std::move(m), error);
}

QJsonObject Message::toJson() const
{
    // Not const, because the channel and conversation keys depend on the message and are inserted
    // afterwards.
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("authorId"), authorId},
        {QStringLiteral("authorUsername"), authorUsername},
        {QStringLiteral("authorDisplayName"), authorDisplayName},
        {QStringLiteral("authorAvatarUrl"), json::nullable(authorAvatarUrl)},
        {QStringLiteral("content"), content},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("editedAt"), json::nullable(editedAt)},
        {QStringLiteral("isDeleted"), isDeleted},
        {QStringLiteral("pinnedAt"), json::nullable(pinnedAt)},
        {QStringLiteral("replyTo"), json::nullableRecord(replyTo)},
        {QStringLiteral("attachments"), json::toArray(attachments)},
        {QStringLiteral("reactions"), json::toArray(reactions)},
        {QStringLiteral("linkPreview"), json::nullableRecord(linkPreview)},
    };
    // Only the key the message belongs to goes out, as the service sends it.
    if (!channelId.isEmpty() || conversationId.isEmpty())
        object.insert(QStringLiteral("channelId"), channelId);
    // A message with only a conversationId skips the insert above and gets just this key; one with
    // only a channelId gets just the other.
    if (!conversationId.isEmpty())
        object.insert(QStringLiteral("conversationId"), conversationId);
    return object;
}

// QString is implicitly shared: copies point to one buffer until one of them is modified. Strings
// parsed separately have separate buffers even when equal, so this makes equal ones share. The
// visible values do not change, and the order of the messages is kept.
void shareRepeatedText(QList<Message> &messages)
{
    // Holds the first copy of each distinct text. It lives only for this call, but the sharing
    // outlasts it because the strings themselves hold references to the buffers.
    QSet<QString> seen;
    const auto share = [&](QString &text) {
        if (text.isEmpty())
            return;
        // The lookup compares contents, not buffers. If 50 messages carry the same authorId, the
        // first one is inserted and the other 49 are assigned from it, which drops their own
        // buffers.
        const auto found = seen.constFind(text);
        if (found == seen.cend())
            seen.insert(text);
        else
            text = *found;
    };
    // Only fields likely to repeat across messages are visited, and one set serves them all, so
    // equal texts in different fields share as well. Message content and nested records are left
    // alone.
    for (Message &message : messages) {
        share(message.channelId);
        share(message.conversationId);
        share(message.authorId);
        share(message.authorUsername);
        share(message.authorDisplayName);
        // An absent avatar must be skipped, as dereferencing an empty optional is undefined
        // behaviour.
        if (message.authorAvatarUrl)
            share(*message.authorAvatarUrl);
    }
}

} // namespace corvane
