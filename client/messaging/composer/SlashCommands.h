#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvane::messaging {

// The text, leading whitespace aside, starts with "/".
bool isCommandMode(QStringView text);

// The lower-cased word after the leading "/", up to the next whitespace; none when that word
// is empty (a lone "/").
std::optional<QString> parsedCommandName(QStringView text);

// The command word the caret stands in: it runs from just after the leading "/" to the end of
// the non-whitespace run that follows, both ends counting as inside. `query` is the word from
// its start to the caret, lower-cased.
struct SlashQuery
{
    qsizetype commandStart = 0;
    qsizetype commandEnd = 0;
    QString query;

    friend bool operator==(const SlashQuery &, const SlashQuery &) = default;
};
std::optional<SlashQuery> findSlashQuery(QStringView text, qsizetype caret);

// "/name <required> [optional]".
QString commandSyntax(const SlashCommand &command);

inline constexpr int kMaxCommandSuggestions = 8;

// The commands offered for a query: every command for an empty one, else those whose name
// contains it or whose description or bot name does; names starting with the query first, then
// by name and bot name in the display language's order; 8 at most.
QList<SlashCommand> suggestCommands(const QString &query, const QList<SlashCommand> &commands,
                                    const QString &language);

// The text after picking `name` for the command word of `query`, and where the caret goes:
// after the name and the one space that separates it from what follows.
struct CommandPick
{
    QString text;
    qsizetype caret = 0;
};
CommandPick pickCommand(const QString &text, const SlashQuery &query, const QString &name);

// Which command a send would run: the one picked from the list while its name still stands,
// else the only command of that name; none when the text names none or several.
std::optional<SlashCommand> resolveCommand(QStringView text, const QString &pickedId,
                                           const QList<SlashCommand> &commands);

// How many commands carry exactly this name.
qsizetype commandsNamed(const QString &name, const QList<SlashCommand> &commands);

} // namespace corvane::messaging
