#pragma once

#include "records/ServerRecords.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

#include <optional>

namespace corvane::messaging {

// The slash command list over the composer: the commands for the word at the caret, one active
// entry that the arrow keys move (wrapping around) and Enter or Tab picks.
class CommandSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a composer")
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    enum Role
    {
        CommandIdRole = Qt::UserRole + 1,
        NameRole,
        BotNameRole,
        BadgeRole, // the first letter of the name, for a bot without an avatar
        AvatarUrlRole,
        SyntaxRole,
        DescriptionRole,
        ActiveRole,
    };

    explicit CommandSuggestionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int activeIndex() const { return m_active; }
    bool isOpen() const { return !m_items.isEmpty(); }
    std::optional<SlashCommand> at(int row) const;
    std::optional<SlashCommand> activeCommand() const { return at(m_active); }

    void setCommands(const QList<SlashCommand> &commands);
    // Down and Up move the active entry; answers whether the key was taken.
    bool moveActive(int key);

signals:
    void activeIndexChanged();
    void openChanged();

private:
    void setActive(int index);

    QList<SlashCommand> m_items;
    int m_active = 0;
};

} // namespace corvane::messaging
