/*
 * Posts the join and leave requests for a channel's voice and hands back a future for each: join's
 * answer is parsed into a record, leave yields just a status.
 */
#include "api/VoiceCalls.h"

#include "api/ApiCall.h"

namespace corvane::api {

using namespace Qt::StringLiterals;

QFuture<ApiResult<VoiceJoinAnswer>> ChannelVoiceCalls::join(const QString &channelId)
{
    return fetch<VoiceJoinAnswer>(
        m_client,
        {.method = "POST", .pattern = u"/channels/{}/voice/join"_s, .params = {channelId}},
        [](const QJsonValue &value, QString &problem) {
            // The parser is told the scope, which the JSON value alone does not carry here.
            return parseVoiceJoinAnswer(value, VoiceScope::Channel, problem);
        });
}

QFuture<ApiStatus> ChannelVoiceCalls::leave(const QString &channelId)
{
    return perform(
        m_client,
        {.method = "POST", .pattern = u"/channels/{}/voice/leave"_s, .params = {channelId}});
}

} // namespace corvane::api
