#pragma once

#include "messaging/mentions/MentionSuggestions.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

namespace corvane::messaging {

// The suggestion list under a composer: members, then roles, one active entry that the arrow
// keys move (wrapping around) and Enter or Tab picks; Escape hides the list until the text or
// the caret moves.
class MentionSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a composer")
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        TypeRole,
        LabelRole,
        SecondaryLabelRole,
        AvatarUrlRole,
        ColorHexRole,
        StatusRole,
        SectionRole, // "users" or "roles"
        ActiveRole,
        SectionStartRole, // the first entry of its section: its title goes above it
    };

    explicit MentionSuggestionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int activeIndex() const { return m_active; }
    bool isOpen() const { return m_hasQuery && !m_dismissed && !m_items.isEmpty(); }
    std::optional<MentionSuggestion> activeSuggestion() const;
    std::optional<MentionSuggestion> suggestionAt(int row) const;

    // The suggestions for the query at the caret; `hasQuery` false when there is none.
    void setSuggestions(const MentionSections &sections, bool hasQuery);
    // The text or the caret moved: a list hidden with Escape may show again.
    void resetDismissal();

    // A key pressed in the composer while the list may be open; answers whether the list took
    // it. Enter and Tab answer the pick through `picked`.
    Q_INVOKABLE bool handleKey(int key);

signals:
    void activeIndexChanged();
    void openChanged();
    void picked(const corvane::messaging::MentionSuggestion &suggestion);

private:
    void setActive(int index);

    QList<MentionSuggestion> m_items;
    int m_active = 0;
    bool m_hasQuery = false;
    bool m_dismissed = false;
};

} // namespace corvane::messaging
