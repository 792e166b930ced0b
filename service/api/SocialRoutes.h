#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// The signed-in user, profiles and notes, friends with requests and blocks.
void registerSocialRoutes(ApiRouter &router);

bool isBlockedEitherWay(ApiContext &ctx, const QString &a, const QString &b);
bool areFriends(ApiContext &ctx, const QString &a, const QString &b);

} // namespace corvane::service
