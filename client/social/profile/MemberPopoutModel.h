#pragma once

#include "records/ServerRecords.h"
#include "social/profile/PrivateNote.h"
#include "stores/Store.h"
#include "stores/ViewRequestStores.h"

#include <QFuture>
#include <QObject>
#include <QPointF>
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

// The member pop-out beside a pressed member: the member's label, presence, time in the
// server, roles (four until asked for all) and the private note. It shows only for someone in
// the server's member list, or, asked without a server (a conversation's author), for a member
// of a loaded conversation. Closing saves the note first; the avatar and "Profile" lead to the
// full profile, "Send message" to the direct conversation.
class MemberPopoutModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString mark READ mark NOTIFY changed)
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    Q_PROPERTY(QString presenceColour READ presenceColour NOTIFY changed)
    Q_PROPERTY(QString joined READ joined NOTIFY changed)
    Q_PROPERTY(QString bannerColour READ bannerColour NOTIFY changed)
    // Each: name, colour; four of them until all are asked for.
    Q_PROPERTY(QVariantList roles READ roles NOTIFY changed)
    Q_PROPERTY(bool moreRoles READ moreRoles NOTIFY changed)
    Q_PROPERTY(corvane::social::PrivateNote *note READ note CONSTANT)
    // Not for oneself.
    Q_PROPERTY(bool canMessage READ canMessage NOTIFY changed)
    // Asked in a server: roles and the time in it are shown.
    Q_PROPERTY(bool inServer READ inServer NOTIFY changed)
    // The member is in the server's voice channel the user is connected to: their sound can be
    // muted or turned up or down here, for this user only.
    Q_PROPERTY(bool inVoice READ inVoice NOTIFY changed)
    Q_PROPERTY(bool locallyMuted READ locallyMuted NOTIFY changed)
    Q_PROPERTY(int volume READ volume NOTIFY changed) // percent, 0 to 200

public:
    static constexpr int kRolesAtFirst = 4;

    MemberPopoutModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                      SocialNavigation *navigation = nullptr, QObject *parent = nullptr);
    ~MemberPopoutModel() override;

    bool shown() const;
    QString label() const;
    QString username() const;
    QString mark() const { return label().left(1).toUpper(); }
    QString presence() const;
    QString presenceColour() const;
    QString joined() const;
    QString bannerColour() const;
    QVariantList roles() const;
    bool moreRoles() const;
    PrivateNote *note() const { return m_note; }
    bool canMessage() const;
    bool inServer() const { return m_request && !m_request->serverId.isEmpty(); }
    bool inVoice() const;
    bool locallyMuted() const;
    int volume() const;
    Q_INVOKABLE void setLocallyMuted(bool muted);
    Q_INVOKABLE void setVolume(int percent);

    // The card's top-left corner for its size in a window of that size.
    Q_INVOKABLE QPointF place(double cardWidth, double cardHeight, double windowWidth,
                              double windowHeight) const;
    Q_INVOKABLE void showAllRoles();
    Q_INVOKABLE void close() { closeWithSave(); }
    QFuture<void> closeWithSave();
    // Saves the note, closes, and opens the profile dialog on the member.
    Q_INVOKABLE void openFullProfile();
    // Saves the note, closes, and opens the direct conversation with the member (a draft
    // when there is none yet).
    Q_INVOKABLE void sendMessage();

signals:
    void changed();

private:
    void follow(const std::optional<PopoutRequest> &request);
    std::optional<ServerMember> member() const;
    QList<Role> memberRoles() const;

    Stores &m_stores;
    l10n::LocaleController &m_locale;
    SocialNavigation *m_navigation;
    PrivateNote *m_note;
    std::optional<PopoutRequest> m_request;
    bool m_allRoles = false;
    quint64 m_run = 0;
    Subscription m_requests;
    Subscription m_servers;
    Subscription m_conversations;
    Subscription m_voice;
    Subscription m_settings;
};

} // namespace corvane::social
