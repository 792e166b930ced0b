#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <functional>
#include <vector>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
namespace presence {
class PresenceController;
}
} // namespace corvane

namespace corvane::shell {

// The user panel of the bottom rail: who is signed in, the presence as shown and its menu,
// the hub and voice connection badges, and the tool buttons' actions.
class UserPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    Q_PROPERTY(QString presenceColour READ presenceColour NOTIFY changed)
    Q_PROPERTY(QString presenceLabel READ presenceLabel NOTIFY changed)
    Q_PROPERTY(QString presenceButtonText READ presenceButtonText NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QVariantList presenceMenu READ presenceMenu NOTIFY changed)
    Q_PROPERTY(QVariantMap hubBadge READ hubBadge NOTIFY changed)
    Q_PROPERTY(QVariantMap voiceBadge READ voiceBadge NOTIFY changed)
    Q_PROPERTY(bool inVoiceRoom READ inVoiceRoom NOTIFY changed)

public:
    using SignOut = std::function<void()>;

    UserPanelModel(Stores &stores, presence::PresenceController &presence,
                   l10n::LocaleController &locale, SignOut signOut, QObject *parent = nullptr);
    ~UserPanelModel() override;

    QString avatarUrl() const { return m_view.avatarUrl; }
    QString avatarLetter() const { return m_view.avatarLetter; }
    QString displayName() const { return m_view.displayName; }
    QString handle() const { return m_view.handle; }
    // The own presence as shown: offline while the hub is not connected.
    QString presence() const { return m_view.presence; }
    QString presenceColour() const { return m_view.presenceColour; }
    QString presenceLabel() const { return m_view.presenceLabel; }
    // The voice room's place, else "Saving..." while saving, else the presence label.
    QString presenceButtonText() const { return m_view.presenceButtonText; }
    bool saving() const { return m_saving > 0; }
    // {value, label, colour, current} for "online", "idle", "dnd" and "offline".
    QVariantList presenceMenu() const { return m_view.presenceMenu; }
    // {bars, variant, tooltip}
    QVariantMap hubBadge() const { return m_view.hubBadge; }
    QVariantMap voiceBadge() const { return m_view.voiceBadge; }
    bool inVoiceRoom() const { return m_view.inVoiceRoom; }

    Q_INVOKABLE void setPresence(const QString &presence);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openSettings(const QString &tab);

    // Where the user's voice room is: "Server / channel", a conversation's name, or empty.
    QString voiceLocation() const;

signals:
    void changed();
    // The settings modal on a tab ("profile", "audio").
    void settingsRequested(const QString &tab);
    // The profile dialog for the signed-in user.
    void profileRequested();

private:
    struct View
    {
        QString avatarUrl;
        QString avatarLetter;
        QString displayName;
        QString handle;
        QString presence;
        QString presenceColour;
        QString presenceLabel;
        QString presenceButtonText;
        QVariantList presenceMenu;
        QVariantMap hubBadge;
        QVariantMap voiceBadge;
        bool inVoiceRoom = false;

        friend bool operator==(const View &, const View &) = default;
    };
    View currentView() const;
    void refresh();

    Stores &m_stores;
    presence::PresenceController &m_presence;
    l10n::LocaleController &m_locale;
    SignOut m_signOut;
    View m_view;
    int m_saving = 0;
    std::vector<Subscription> m_subscriptions;
};

} // namespace corvane::shell
