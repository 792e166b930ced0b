// Feeds arbitrary bytes, as an answer body, through every parser and normaliser of the REST
// catalogue. Everything must either parse or report a problem; nothing may crash or read out
// of bounds.

#include "api/ApiPath.h"
#include "api/CatalogueRecords.h"
#include "api/Normalizers.h"
#include "api/WireRecords.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

using namespace corvane;
using namespace corvane::api;

namespace {

void parseAll(const QJsonValue &value)
{
    QString problem;
    (void)parseSessionAnswer(value, problem);
    (void)parseMessagePage(value, problem);
    (void)parseMessageContext(value, problem);
    (void)parseVoiceJoinAnswer(value, VoiceScope::Channel, problem);
    (void)parseVoiceJoinAnswer(value, VoiceScope::Conversation, problem);
    (void)parseMentionPreference(value, problem);
    (void)parseDirectInviteAnswer(value, problem);
    (void)parseReactions(value, problem);
    (void)parseOptionalMessage(value, problem);
    (void)parseUploadSession(value, problem);
    (void)parseInvitePreview(value, problem);
    (void)parsePinnedMessages(value, problem);
    (void)normalizeChannelTagCounts(value);
    (void)normalizeNotifications(value);
    (void)normalizePinnedMessages(value);
    if (const auto results = normalizeSearchResults(value, problem)) {
        for (const SearchResult &result : results->results) {
            if (result.message.id.isEmpty()) {
                __builtin_trap(); // refused as malformed by contract
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Wrapped so that top-level scalars reach the parsers too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]");
    if (document.isArray() && document.array().size() == 1) {
        parseAll(document.array().at(0));
    }

    // Any text as a path parameter stays one segment or is refused.
    const QString value = QString::fromUtf8(bytes);
    if (std::optional<QString> path = buildPath(u"/invites/{}/join", {value})) {
        if (path->count(u'/') != 3 || path->contains(u'?') || path->contains(u'#')) {
            __builtin_trap();
        }
    }
    return 0;
}
