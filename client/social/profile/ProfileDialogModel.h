#pragma once

#include "social/profile/PrivateNote.h"
#include "stores/Store.h"
#include "stores/ViewRequestStores.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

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

class SocialNavigation;

// The profile dialog: a person's names, presence and badges, the servers and friends shared
// with them (one's own for oneself), the private note, and a way to message them. Opening
// another person replaces the one shown; closing saves the note first and closes only if the
// same person is still shown.
class ProfileDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString mark READ mark NOTIFY changed)
    Q_PROPERTY(bool bot READ bot NOTIFY changed)
    Q_PROPERTY(bool self READ self NOTIFY changed)
    Q_PROPERTY(QString presenceColour READ presenceColour NOTIFY changed)
    Q_PROPERTY(QStringList badges READ badges NOTIFY changed)
    // "info", "servers" or "friends".
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(QString serversTab READ serversTab NOTIFY changed)
    Q_PROPERTY(QString friendsTab READ friendsTab NOTIFY changed)
    // Each: name, mark, members.
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(QString serversEmpty READ serversEmpty NOTIFY changed)
    // Each: displayName, username, mark.
    Q_PROPERTY(QVariantList friends READ friends NOTIFY changed)
    Q_PROPERTY(QString friendsEmpty READ friendsEmpty NOTIFY changed)
    Q_PROPERTY(bool canMessage READ canMessage NOTIFY changed)
    Q_PROPERTY(bool messaging READ messaging NOTIFY changed)
    Q_PROPERTY(corvane::social::PrivateNote *note READ note CONSTANT)

public:
    ProfileDialogModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                       SocialNavigation &navigation, QObject *parent = nullptr);
    ~ProfileDialogModel() override;

    bool isOpen() const { return !m_userId.isEmpty(); }
    QString userId() const { return m_userId; }
    bool loading() const { return m_loading; }
    QString name() const;
    QString username() const;
    QString mark() const;
    bool bot() const;
    bool self() const;
    QString presence() const;
    QString presenceColour() const;
    QStringList badges() const;
    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    QString serversTab() const;
    QString friendsTab() const;
    QVariantList servers() const;
    QString serversEmpty() const;
    QVariantList friends() const;
    QString friendsEmpty() const;
    bool canMessage() const;
    bool messaging() const { return m_messaging; }
    PrivateNote *note() const { return m_note; }

    // The signed-in user's own profile opens with an empty id.
    Q_INVOKABLE void open(const QString &userId);
    Q_INVOKABLE void close() { closeWithSave(); }
    QFuture<void> closeWithSave();
    Q_INVOKABLE void message() { sendMessage(); }
    // Finishes once the conversation is open (or the failure told).
    QFuture<void> sendMessage();

signals:
    void changed();

private:
    void follow(const std::optional<ProfileRequest> &request);
    QString directConversationId() const;
    void openConversation(const QString &conversationId);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    SocialNavigation &m_navigation;
    PrivateNote *m_note;
    QString m_userId;
    QJsonObject m_summary;
    QString m_tab = QStringLiteral("info");
    bool m_loading = false;
    bool m_messaging = false;
    quint64 m_run = 0;
    Subscription m_request;
};

} // namespace corvane::social
