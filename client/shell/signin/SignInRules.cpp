#include "shell/signin/SignInRules.h"

#include <QRegularExpression>

namespace corvane::shell::signin {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kPasswordMinimum = 8;
constexpr qsizetype kUsernameMinimum = 3;
constexpr qsizetype kUsernameMaximum = 32;
constexpr qsizetype kDisplayNameMaximum = 64;

const QString kRequired = u"login.validation.required"_s;

} // namespace

QString identifierProblem(const QString &identifier)
{
    return identifier.trimmed().isEmpty() ? kRequired : QString();
}

QString passwordProblem(const QString &password)
{
    if (password.isEmpty())
        return kRequired;
    if (password.size() < kPasswordMinimum)
        return u"login.validation.passwordLength"_s;
    return {};
}

QString usernameProblem(const QString &username)
{
    // Anchored to the whole text: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[a-z0-9]+([._-]?[a-z0-9]+)*"_s));
    if (username.isEmpty())
        return kRequired;
    if (username.size() < kUsernameMinimum || username.size() > kUsernameMaximum)
        return u"login.validation.usernameLength"_s;
    if (!pattern.match(username).hasMatch())
        return u"login.validation.usernamePattern"_s;
    return {};
}

QString displayNameProblem(const QString &displayName)
{
    return displayName.size() > kDisplayNameMaximum ? u"login.validation.displayNameLength"_s
                                                    : QString();
}

QString emailProblem(const QString &email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return kRequired;
    return isEmailAddress(trimmed) ? QString() : u"login.validation.email"_s;
}

QString normaliseUsername(const QString &typed)
{
    return typed.toLower();
}

bool isEmailAddress(const QString &text)
{
    // The address shape desktop and web forms agree on: a local part of the usual characters,
    // "@", and dot-separated labels of letters, digits and inner hyphens (at most 63 each).
    static const QRegularExpression pattern(
        uR"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
        uR"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"_s);
    return pattern.match(text).hasMatch();
}

} // namespace corvane::shell::signin
