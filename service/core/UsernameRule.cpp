#include "service/core/UsernameRule.h"

namespace corvane::service {

namespace {
constexpr qsizetype kMinimum = 3;
constexpr qsizetype kMaximum = 32;

bool isLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isSeparator(QChar c)
{
    return c == u'.' || c == u'_' || c == u'-';
}
} // namespace

bool isValidUsername(const QString &username)
{
    if (username.size() < kMinimum || username.size() > kMaximum)
        return false;
    // Starting "after a separator" refuses a leading one; ending after one refuses a trailing one.
    bool afterSeparator = true;
    for (const QChar c : username) {
        if (isLetterOrDigit(c))
            afterSeparator = false;
        else if (isSeparator(c) && !afterSeparator)
            afterSeparator = true;
        else
            return false;
    }
    return !afterSeparator;
}

} // namespace corvane::service
