#pragma once

#include "service/api/ApiRouter.h"

namespace corvane::service {

// Registration, sign-in, token refresh, one-time hand-off codes and the legal catalogue.
void registerAuthRoutes(ApiRouter &router);
// The catalogue every new account must accept, as served by GET /legal/catalog.
QJsonArray legalDocuments();
// A fresh session for the user: an access token and a new refresh token.
QJsonObject issueSession(ApiContext &ctx, const QString &userId);

} // namespace corvane::service
