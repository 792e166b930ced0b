#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"

#include <QFuture>
#include <QString>

namespace corvane::api {

// Voice calls for server channels, made by the voice service outside the modules.
class ChannelVoiceCalls
{
public:
    explicit ChannelVoiceCalls(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<VoiceJoinAnswer>> join(const QString &channelId);
    // The caller ignores failures; leaving is best effort.
    QFuture<ApiStatus> leave(const QString &channelId);

private:
    ApiClient &m_client;
};

} // namespace corvane::api
