#pragma once

#include <QString>

namespace corvane::service {

// What the REST side tells the media relay: a member left a room through the API (leave call,
// joining elsewhere) or may have lost or regained the right to speak (server mute).
class VoiceMedia
{
public:
    virtual ~VoiceMedia() = default;
    virtual void participantLeft(const QString &room, const QString &userId) = 0;
    virtual void speakPermissionChanged(const QString &serverId, const QString &userId) = 0;
};

} // namespace corvane::service
