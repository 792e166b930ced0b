#pragma once

#include "service/core/AccessTokens.h"
#include "service/core/Crypto.h"
#include "service/core/Permissions.h"
#include "service/core/RealtimeEvents.h"
#include "service/core/UploadStorage.h"
#include "service/storage/Database.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

namespace corvane::service {

struct ApiSettings
{
    crypto::HashStrength passwordHashing = crypto::HashStrength::Interactive;
    int refreshTokenLifetimeDays = 30;
    int handoffCodeLifetimeSeconds = 120;
    QString mediaServerUrl; // handed out by voice joins
    // Servers every new account joins on registration: the demo community, so that a person
    // trying the client with a fresh account lands among people.
    QStringList welcomeServerIds;
};

// What every handler works with: storage, tokens, the permission rules and the hub.
class VoiceMedia;

class ApiContext
{
public:
    ApiContext(Database &db, AccessTokens &tokens, Clock clock, ApiSettings settings)
        : db(db)
        , tokens(tokens)
        , permissions(db)
        , clock(std::move(clock))
        , settings(std::move(settings))
    {}

    Database &db;
    AccessTokens &tokens;
    Permissions permissions;
    Clock clock;
    ApiSettings settings;
    RealtimeEvents *events = nullptr;
    UploadStorage *uploads = nullptr;
    VoiceMedia *media = nullptr; // the media relay, told of leaves and server mutes
    // Who is in which voice room ("channel:" or "conversation:" + id). Kept in memory: a
    // restart empties every room, as it ends every media session.
    QHash<QString, QStringList> voiceRooms;

    QString now() const { return clock().toUTC().toString(Qt::ISODateWithMs); }
    static QString newId();
    void publish(const QStringList &groups, const QString &target, const QJsonObject &payload) const
    {
        if (events)
            events->publish(groups, target, QJsonArray{payload});
    }
};

} // namespace corvane::service
