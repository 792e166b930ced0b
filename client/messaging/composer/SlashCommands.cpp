/*
 * Reads the slash command at the start of a text, ranks the commands that match it, completes a
 * picked one and settles which one a send would run. findSlashQuery yields both the typed part of
 * the word, which suggestCommands filters by, and the range of the whole word, which pickCommand
 * replaces. Nothing is kept between calls, so a query's range is valid only for the text it was
 * found in. Words read from the text come out in lower case.
 */
#include "messaging/composer/SlashCommands.h"

#include "l10n/Formatting.h"

#include <algorithm>

namespace corvane::messaging {

namespace {

qsizetype firstNonSpace(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

} // namespace

bool isCommandMode(QStringView text)
{
    const qsizetype first = firstNonSpace(text);
    // Empty or blank text leaves `first` at the size, so the bound has to be tested before the
    // character.
    return first < text.size() && text[first] == u'/';
}

std::optional<QString> parsedCommandName(QStringView text)
{
    if (!isCommandMode(text))
        return std::nullopt;
    // isCommandMode has proved that a "/" stands there, so `start` is at most the text's size, and
    // a lone "/" gives an empty slice.
    const qsizetype start = firstNonSpace(text) + 1;
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    const QString name = text.sliced(start, end - start).toString().toLower();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<SlashQuery> findSlashQuery(QStringView text, qsizetype caret)
{
    if (!isCommandMode(text))
        return std::nullopt;
    const qsizetype start = firstNonSpace(text) + 1;
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    if (caret < start || caret > end)
        return std::nullopt;
    // In "  /Gip" with the caret at 5 the word runs from 3 to 6 and the query is "gi".
    return SlashQuery{start, end, text.sliced(start, caret - start).trimmed().toString().toLower()};
}

QString commandSyntax(const SlashCommand &command)
{
    QString syntax = u'/' + command.name;
    for (const SlashCommandOption &option : command.options) {
        syntax += option.required ? QStringLiteral(" <%1>").arg(option.name)
                                  : QStringLiteral(" [%1]").arg(option.name);
    }
    return syntax;
}

QList<SlashCommand> suggestCommands(const QString &query, const QList<SlashCommand> &commands,
                                    const QString &language)
{
    QList<SlashCommand> found;
    for (const SlashCommand &command : commands) {
        // `query` has to be lower-case already, as findSlashQuery returns it.
        if (query.isEmpty() || command.name.contains(query) ||
            command.description.toLower().contains(query) ||
            command.botDisplayName.toLower().contains(query))
            found.append(command);
    }
    std::stable_sort(found.begin(), found.end(), [&](const SlashCommand &a, const SlashCommand &b) {
        // With an empty query both tests are true, so the names alone decide the order.
        const bool aStarts = a.name.startsWith(query);
        const bool bStarts = b.name.startsWith(query);
        if (aStarts != bStarts)
            return aStarts;
        if (const int byName = l10n::compareText(a.name, b.name, language); byName != 0)
            return byName < 0;
        return l10n::compareText(a.botDisplayName, b.botDisplayName, language) < 0;
    });
    // Cut only after sorting, so the best matches are the ones that remain.
    return found.mid(0, kMaxCommandSuggestions);
}

CommandPick pickCommand(const QString &text, const SlashQuery &query, const QString &name)
{
    // The whole word is replaced, including any part of it after the caret.
    QString next = text.left(query.commandStart) + name + text.mid(query.commandEnd);
    qsizetype caret = query.commandStart + name.size();
    // A space already there is reused, otherwise one is added, so stepping over one character is
    // right in each case. Picking "gif" in "/gi hello" gives "/gif hello" with the caret at 5.
    if (caret >= next.size())
        next += u' ';
    else if (!next[caret].isSpace())
        next.insert(caret, u' ');
    return {next, caret + 1};
}

std::optional<SlashCommand> resolveCommand(QStringView text, const QString &pickedId,
                                           const QList<SlashCommand> &commands)
{
    const auto name = parsedCommandName(text);
    if (!name)
        return std::nullopt;
    // The picked id tells apart commands that share a name. Once the typed name no longer matches
    // it, the pick is ignored and the name alone decides.
    if (!pickedId.isEmpty()) {
        for (const SlashCommand &command : commands) {
            if (command.id == pickedId && command.name.toLower() == *name)
                return command;
        }
    }
    std::optional<SlashCommand> only;
    for (const SlashCommand &command : commands) {
        if (command.name.toLower() != *name)
            continue;
        // A second match makes the name ambiguous, and none is returned rather than the first one
        // found.
        if (only)
            return std::nullopt;
        only = command;
    }
    return only;
}

qsizetype commandsNamed(const QString &name, const QList<SlashCommand> &commands)
{
    return std::count_if(commands.begin(), commands.end(), [&](const SlashCommand &command) {
        // Only the command's side is lower-cased; `name` is expected in the form parsedCommandName
        // returns.
        return command.name.toLower() == name;
    });
}

} // namespace corvane::messaging
