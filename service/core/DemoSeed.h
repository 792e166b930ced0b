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

} // namespace corvane::service
