/*
 * Keeps one flat list, users before roles, with an active row and two flags that together with the
 * list decide whether it is open. setSuggestions() replaces the entries, handleKey() moves, picks
 * or hides, and resetDismissal() undoes the hiding. openChanged is emitted only when openness
 * really switches, and setActive() is the one place where the active row changes.
 */
#include "messaging/mentions/MentionSuggestionModel.h"

namespace corvane::messaging {

MentionSuggestionModel::MentionSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int MentionSuggestionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QHash<int, QByteArray> MentionSuggestionModel::roleNames() const
{
    return {{IdRole, "suggestionId"},     {TypeRole, "type"},
            {LabelRole, "label"},         {SecondaryLabelRole, "secondaryLabel"},
            {AvatarUrlRole, "avatarUrl"}, {ColorHexRole, "colorHex"},
            {StatusRole, "status"},       {SectionRole, "section"},
            {ActiveRole, "active"},       {SectionStartRole, "sectionStart"}};
}

QVariant MentionSuggestionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const MentionSuggestion &item = m_items.at(index.row());
    switch (role) {
    case IdRole:
        return item.id;
    case TypeRole:
        return item.type;
    case Qt::DisplayRole:
    case LabelRole:
        return item.label;
    case SecondaryLabelRole:
        return item.secondaryLabel;
    case AvatarUrlRole:
        return item.avatarUrl;
    case ColorHexRole:
        return item.colorHex;
    case StatusRole:
        return item.status;
    case SectionRole:
        return item.type == QLatin1String("user") ? QStringLiteral("users")
                                                  : QStringLiteral("roles");
    case ActiveRole:
        // Computed from m_active rather than stored in the entry, which is why setActive() must
        // announce both rows it affects.
        return index.row() == m_active;
    // With two users followed by two roles, rows 0 and 2 start a section.
    case SectionStartRole:
        return index.row() == 0 || m_items.at(index.row() - 1).type != item.type;
    default:
        return {};
    }
}

std::optional<MentionSuggestion> MentionSuggestionModel::activeSuggestion() const
{
    if (!isOpen() || m_active < 0 || m_active >= m_items.size())
        return std::nullopt;
    return m_items.at(m_active);
}

std::optional<MentionSuggestion> MentionSuggestionModel::suggestionAt(int row) const
{
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items.at(row);
}

void MentionSuggestionModel::setSuggestions(const MentionSections &sections, bool hasQuery)
{
    // Openness depends on the entries and on m_hasQuery, so it is read before either changes.
    // m_dismissed is left alone here: new suggestions do not bring back a hidden list.
    const bool wasOpen = isOpen();
    const QList<MentionSuggestion> next = sections.users + sections.roles;
    if (next != m_items) {
        // The list is short (at most 16) and its entries change as a whole with the query.
        beginResetModel();
        m_items = next;
        endResetModel();
    }
    m_hasQuery = hasQuery;
    // Keeps the active row if it still exists, else takes the last one: row 5 becomes row 2 when
    // three entries remain. It runs after the reset so that the rows it announces belong to the
    // new list.
    setActive(m_items.isEmpty() ? 0 : std::min(m_active, int(m_items.size()) - 1));
    if (wasOpen != isOpen())
        emit openChanged();
}

void MentionSuggestionModel::resetDismissal()
{
    if (!m_dismissed)
        return;
    const bool wasOpen = isOpen();
    m_dismissed = false;
    if (wasOpen != isOpen())
        emit openChanged();
}

bool MentionSuggestionModel::handleKey(int key)
{
    if (!isOpen())
        return false;
    const int count = int(m_items.size());
    switch (key) {
    case Qt::Key_Down:
        // An open list has at least one entry, so the remainder is defined. With three entries,
        // Down on row 2 gives 3 % 3 = 0.
        setActive((m_active + 1) % count);
        return true;
    case Qt::Key_Up:
        // Adding the count first avoids a negative remainder: with three entries, Up on row 0
        // gives 2 % 3 = 2.
        setActive((m_active - 1 + count) % count);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // The item is a copy, so a receiver of picked may replace the suggestions without
        // invalidating it.
        if (const auto item = activeSuggestion()) {
            emit picked(*item);
            setActive(0);
        }
        return true;
    case Qt::Key_Escape:
        // The list was open, so this surely closes it and no comparison is needed. Entries and
        // active row stay for when it shows again.
        m_dismissed = true;
        emit openChanged();
        return true;
    default:
        return false;
    }
}

void MentionSuggestionModel::setActive(int index)
{
    if (index == m_active)
        return;
    const int previous = m_active;
    m_active = index;
    for (const int row : {previous, index}) {
        // The previous row may lie beyond a list that has just become shorter.
        if (row >= 0 && row < m_items.size())
            emit dataChanged(this->index(row), this->index(row), {ActiveRole});
    }
    emit activeIndexChanged();
}

} // namespace corvane::messaging
