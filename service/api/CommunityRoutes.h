#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Invites, moderation (mute, timeout, ban, kick, move, logs), voice and link previews.
void registerCommunityRoutes(ApiRouter &router);

} // namespace corvane::service
