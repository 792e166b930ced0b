#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace corvane::shell {

// The voice room remembered across a reload of the interface: "channel" or "conversation",
// the room's id and, for a channel, its server.
struct VoiceResume
{
    QString scope;
    QString roomId;
    std::optional<QString> serverId;
};

// What navigation asks of the voice service.
class VoiceControl
{
public:
    virtual ~VoiceControl() = default;
    // True once the user is in the room.
    virtual QFuture<bool> joinVoiceChannel(const QString &channelId) = 0;
    virtual QFuture<bool> joinConversationVoice(const QString &conversationId) = 0;
    virtual void leaveVoiceRoom() = 0;
    virtual std::optional<VoiceResume> resumeRecord() const = 0;
};

// The interface without a voice service: joins fail quietly and nothing is ever resumed.
class NoVoice final : public VoiceControl
{
public:
    QFuture<bool> joinVoiceChannel(const QString &) override
    {
        return QtFuture::makeReadyFuture(false);
    }
    QFuture<bool> joinConversationVoice(const QString &) override
    {
        return QtFuture::makeReadyFuture(false);
    }
    void leaveVoiceRoom() override {}
    std::optional<VoiceResume> resumeRecord() const override { return std::nullopt; }
};

} // namespace corvane::shell
