#pragma once

#include <QStringView>

#include <optional>

namespace corvane {

class Clock;

// The `exp` claim (seconds since the epoch) of a JWT's payload when it is a JSON number.
// Only the payload is decoded; the signature is the service's business.
std::optional<double> readTokenExpiry(QStringView token);

// True when the token's `exp` lies at most `thresholdSeconds` ahead of now (equality counts).
// A token without a readable `exp` is taken as valid: its expiry shows only as a 401.
bool isTokenExpiring(QStringView token, const Clock &clock, double thresholdSeconds = 60);

} // namespace corvane
