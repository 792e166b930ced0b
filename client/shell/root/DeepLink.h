#pragma once

#include <QString>

#include <optional>

namespace corvane::shell {

// The codes a "corvane" link carries: each trimmed, and none when blank.
struct LaunchCodes
{
    std::optional<QString> handoffCode;
    std::optional<QString> inviteCode;

    bool isEmpty() const { return !handoffCode && !inviteCode; }

    friend bool operator==(const LaunchCodes &, const LaunchCodes &) = default;
};

// corvane://auth?code=C&invite=I gives both codes (the invite is optional); corvane://invite/I
// gives the invite, its leading slashes removed. Other schemes, other hosts and text that is
// not an address give nothing.
LaunchCodes parseDeepLink(const QString &text);

} // namespace corvane::shell
