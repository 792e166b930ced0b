#pragma once

#include <QStringList>

namespace corvane::service {

class ApiContext;

// Fills an empty database with a demo community. Does nothing when the demo users exist
// already, so starting again on the same data folder keeps what is there. Answers the lines
// to print (the demo accounts and their passwords), empty when nothing was added.
QStringList seedDemo(ApiContext &ctx);

} // namespace corvane::service
