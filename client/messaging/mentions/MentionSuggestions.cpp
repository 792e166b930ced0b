/*
 * Finds the mention query that ends at a caret and turns a query into capped lists of roles and
 * members. Both functions work from their arguments alone and keep no state. Each list is
 * filtered, then sorted, then cut, so the cap keeps the entries that rank first.
 */
#include "messaging/mentions/MentionSuggestions.h"

#include "l10n/Formatting.h"
#include "permissions/RoleRanking.h"

#include <algorithm>

namespace corvane::messaging {

std::optional<MentionQuery> findMentionQuery(QStringView text, qsizetype caret)
{
    // A caret outside the text is moved to its nearest end. Text after the caret is not read:
    // "@anna" with the caret at 3 gives the query "an".
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    for (qsizetype i = caret - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c.isSpace())
            return std::nullopt;
        if (c != u'@')
            continue;
        // The nearest "@" decides alone. "a@b" gives nothing, so typing an e-mail address opens no
        // list, while "(@bo" gives start 1 and "bo".
        if (i > 0) {
            const QChar before = text[i - 1];
            if (!before.isSpace() && before != u'(' && before != u'[' && before != u'{')
                return std::nullopt;
        }
        return MentionQuery{i, text.sliced(i + 1, caret - i - 1).toString()};
    }
    return std::nullopt;
}

MentionSections suggestMentions(const QString &query, const QList<ServerMember> &members,
                                const QList<Role> &roles, const QString &ownUserId,
                                const QString &language, const MentionSuggestionTexts &texts)
{
    const QString q = l10n::toLocaleLower(query.trimmed(), language);
    // Matches only the beginning of a name. Both sides are lowered by the same language's rules,
    // so case does not matter.
    const auto startsWithQuery = [&](const QString &name) {
        return l10n::toLocaleLower(name, language).startsWith(q);
    };
    MentionSections sections;

    QList<Role> shownRoles;
    for (const Role &role : roles) {
        if (role.mentionable && !role.isSystemDefault &&
            (q.isEmpty() || startsWithQuery(role.name)))
            shownRoles.append(role);
    }
    // A higher position comes first and equal positions go by name; roles equal in both keep their
    // given order.
    std::stable_sort(shownRoles.begin(), shownRoles.end(), [&](const Role &a, const Role &b) {
        if (a.position != b.position)
            return a.position > b.position;
        return l10n::compareText(a.name, b.name, language) < 0;
    });
    shownRoles = shownRoles.mid(0, q.isEmpty() ? 8 : 5);
    for (const Role &role : shownRoles) {
        sections.roles.append({role.id,
                               QStringLiteral("role"),
                               role.name,
                               texts.roleType,
                               {},
                               role.colorHex.value_or(QString()),
                               {},
                               {}});
    }

    // The roles are complete by now. A query of only whitespace was trimmed to nothing and also
    // ends here.
    if (q.isEmpty())
        return sections;
    QList<ServerMember> shownMembers;
    for (const ServerMember &member : members) {
        if (member.userId == ownUserId || !member.mentionsEnabled)
            continue;
        // Any of the three names may match, but sorting and the label use the shown name, so a
        // label need not begin with the query.
        if ((member.nickname && startsWithQuery(*member.nickname)) ||
            startsWithQuery(member.displayName) || startsWithQuery(member.username))
            shownMembers.append(member);
    }
    std::stable_sort(shownMembers.begin(), shownMembers.end(),
                     [&](const ServerMember &a, const ServerMember &b) {
                         return l10n::compareText(permissions::getMemberDisplayName(a),
                                                  permissions::getMemberDisplayName(b),
                                                  language) < 0;
                     });
    // The colour is looked up in all roles, not in shownRoles, since it may come from a role that
    // cannot be mentioned.
    for (const ServerMember &member : shownMembers.mid(0, 8)) {
        sections.users.append(
            {member.userId, QStringLiteral("user"), permissions::getMemberDisplayName(member),
             u'@' + member.username, member.avatarUrl.value_or(QString()),
             permissions::getMemberRoleColor(member, roles, language).value_or(QString()),
             member.status, member.roleIds});
    }
    return sections;
}

} // namespace corvane::messaging
