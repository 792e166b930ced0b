// Kept apart from the test class: the meta-object compiler misreads long raw strings.
extern const char fullMessageJson[] =
    R"({)"
    R"("id":"m1","channelId":"c1","authorId":"u1","authorUsername":"ada",)"
    R"("authorDisplayName":"Ada","authorAvatarUrl":null,"content":"hi <@x>",)"
    R"("createdAt":"2026-01-01T00:00:00.000Z","editedAt":"2026-01-01T00:01:00.000Z",)"
    R"("isDeleted":false,"pinnedAt":null,)"
    R"("replyTo":{"id":"m0","authorId":"u2","authorDisplayName":"Bo","content":"yo","isDeleted":true},)"
    R"("attachments":[{"id":"a1","fileName":"x.png","url":"http://h/x.png","contentType":"image/png","sizeBytes":5000000000,"isImage":true}],)"
    R"("reactions":[{"key":"e1","kind":"custom","customEmoji":{"id":"e1","name":"party","imageUrl":"u","isAnimated":true},"count":2,"reactedByCurrentUser":true}],)"
    R"("linkPreview":{"url":"https://example.org","title":"Example"}})";
