#pragma once

#include <QStringList>

namespace corvane::service {

class ApiContext;

// Fills an empty database with a demo community. Does nothing when the demo users exist
// already, so starting again on the same data folder keeps what is there. Answers the lines
// to print: the demo accounts and their passwords.
QStringList seedDemo(ApiContext &ctx);
// The demo community's servers, for the demo service to welcome new accounts into.
QStringList demoServerIds(ApiContext &ctx);
// Adds `count` messages to a channel after what it holds, by the server's members in turns of
// three, four seconds apart and ending now, every seventh with a link: a busy channel for the
// benchmarks and for trying the client on a long history. Answers false when the channel is
// not a channel of a server.
bool seedChannelHistory(ApiContext &ctx, const QString &channelId, int count);

} // namespace corvane::service
