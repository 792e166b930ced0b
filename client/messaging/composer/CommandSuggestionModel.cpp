/*
 * Serves a flat list of slash commands to the view and keeps one row of it active. setCommands
 * replaces the rows and pulls the active index back into range, moveActive shifts it by key, and
 * both go through setActive, which tells the view which rows changed. The list counts as open
 * exactly while it has rows, so there is no separate flag to keep in step.
 */
#include "messaging/composer/CommandSuggestionModel.h"

#include "messaging/composer/SlashCommands.h"

namespace corvane::messaging {

CommandSuggestionModel::CommandSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int CommandSuggestionModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a row is being asked for children, and rows have none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QHash<int, QByteArray> CommandSuggestionModel::roleNames() const
{
    return {{CommandIdRole, "commandId"},     {NameRole, "name"},
            {BotNameRole, "botName"},         {BadgeRole, "badge"},
            {AvatarUrlRole, "avatarUrl"},     {SyntaxRole, "syntax"},
            {DescriptionRole, "description"}, {ActiveRole, "active"}};
}

QVariant CommandSuggestionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const SlashCommand &command = m_items.at(index.row());
    switch (role) {
    case CommandIdRole:
        return command.id;
    case Qt::DisplayRole:
    case NameRole:
        return command.name;
    case BotNameRole:
        return command.botDisplayName;
    case BadgeRole:
        return command.name.left(1).toUpper();
    case AvatarUrlRole:
        return command.botAvatarUrl.value_or(QString());
    case SyntaxRole:
        return commandSyntax(command);
    case DescriptionRole:
        return command.description;
    case ActiveRole:
        return index.row() == m_active;
    default:
        return {};
    }
}

std::optional<SlashCommand> CommandSuggestionModel::at(int row) const
{
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items.at(row);
}

void CommandSuggestionModel::setCommands(const QList<SlashCommand> &commands)
{
    const bool wasOpen = isOpen();
    if (commands != m_items) {
        // Eight entries at most, replaced as a whole as the query changes.
        beginResetModel();
        m_items = commands;
        endResetModel();
    }
    // The active position survives a new list where it can: row 5 with three new commands becomes
    // row 2, and an empty list goes back to 0.
    setActive(m_items.isEmpty() ? 0 : std::min(m_active, int(m_items.size()) - 1));
    if (wasOpen != isOpen())
        emit openChanged();
}

bool CommandSuggestionModel::moveActive(int key)
{
    if (!isOpen())
        return false;
    const int count = int(m_items.size());
    // The modulo needs a non-empty list, which the check above ensures. With three rows, Down from
    // 2 gives 3 % 3 = 0, and Up from 0 gives (0 - 1 + 3) % 3 = 2.
    if (key == Qt::Key_Down)
        setActive((m_active + 1) % count);
    else if (key == Qt::Key_Up)
        setActive((m_active - 1 + count) % count);
    else
        return false;
    return true;
}

void CommandSuggestionModel::setActive(int index)
{
    if (index == m_active)
        return;
    const int previous = m_active;
    m_active = index;
    // Both rows need a repaint, the one losing the mark and the one gaining it. The old row may
    // lie past the end of a list that has just shrunk, hence the range check.
    for (const int row : {previous, index}) {
        if (row >= 0 && row < m_items.size())
            emit dataChanged(this->index(row), this->index(row), {ActiveRole});
    }
    emit activeIndexChanged();
}

} // namespace corvane::messaging
