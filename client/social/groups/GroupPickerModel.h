#pragma once

#include "api/ApiResult.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

class ConversationViewModel;

// The group picker: friends to tick and an optional name. It makes a new group from the
// friends panel, or adds people to the open conversation (a direct one becomes a new group).
// The people go over in the order they were ticked; a blank name is not sent.
class GroupPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString description READ description NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)
    // Each: userId, displayName, username, mark, checked.
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY choiceChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString selectedCount READ selectedCount NOTIFY choiceChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY choiceChanged)

public:
    struct Options
    {
        Stores *stores = nullptr;
        api::Catalogue *catalogue = nullptr;
        l10n::LocaleController *locale = nullptr;
        ConversationViewModel *view = nullptr;
        // The main view's creation of a group (switches to it and tells the user).
        std::function<QFuture<api::ApiStatus>(const QStringList &userIds, const QString &name)>
            createGroup;
    };

    explicit GroupPickerModel(Options options, QObject *parent = nullptr);

    bool isOpen() const { return m_mode != Mode::Closed; }
    QString title() const;
    QString description() const;
    QString confirmLabel() const;
    QVariantList contacts() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString selectedCount() const;
    QStringList chosen() const { return m_chosen; }
    bool submitting() const { return m_submitting; }
    bool canSubmit() const { return !m_submitting && !m_chosen.isEmpty(); }

    // A new group from all friends.
    Q_INVOKABLE void openNewGroup();
    // The friends who are not in the open conversation.
    Q_INVOKABLE void openAddPeople();
    Q_INVOKABLE void toggle(const QString &userId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void submit() { submitChoice(); }
    // Finishes with whether it worked (the dialog then closed).
    QFuture<bool> submitChoice();

signals:
    void openChanged();
    void choiceChanged();
    void nameChanged();
    void submittingChanged();

private:
    enum class Mode
    {
        Closed,
        NewGroup,
        AddToDirect,
        AddToGroup,
    };
    struct Contact
    {
        QString userId;
        QString displayName;
        QString username;
    };
    void openWith(Mode mode, const QStringList &excluded, const QString &name);
    QFuture<bool> addMembers(const QString &conversationId, bool wasDirect);
    void setSubmitting(bool submitting);

    Options m_o;
    Mode m_mode = Mode::Closed;
    QList<Contact> m_contacts;
    QStringList m_chosen;
    QString m_name;
    bool m_submitting = false;
};

} // namespace corvane::social
