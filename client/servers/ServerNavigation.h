#pragma once

#include <QFuture>
#include <QString>

namespace corvane::servers {

// What the server panels and dialogs ask of the main view: show another server or open a
// channel, reload a server's structure once it changed, and let go of the voice room before
// the server goes. The main
// view's navigator answers it, so this library never reaches into the shell.
class ServerNavigation
{
public:
    virtual ~ServerNavigation() = default;
    virtual void selectServer(const QString &serverId) = 0;
    virtual void selectChannel(const QString &channelId) = 0;
    virtual QFuture<void> reloadServer(const QString &serverId) = 0;
    virtual void leaveVoiceRoom() = 0;
};

} // namespace corvane::servers
