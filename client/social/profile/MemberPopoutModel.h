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

// The member pop-out beside a pressed member: the member's label, presence, time in the
// server, roles (four until asked for all) and the private note. It shows only for someone in
// the server's member list. Closing saves the note first; the avatar leads to the full profile.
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

public:
    static constexpr int kRolesAtFirst = 4;

    MemberPopoutModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                      QObject *parent = nullptr);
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

    // The card's top-left corner for its size in a window of that size.
    Q_INVOKABLE QPointF place(double cardWidth, double cardHeight, double windowWidth,
                              double windowHeight) const;
    Q_INVOKABLE void showAllRoles();
    Q_INVOKABLE void close() { closeWithSave(); }
    QFuture<void> closeWithSave();
    // Saves the note, closes, and opens the profile dialog on the member.
    Q_INVOKABLE void openFullProfile();

signals:
    void changed();

private:
    void follow(const std::optional<PopoutRequest> &request);
    const ServerMember *member() const;
    QList<Role> memberRoles() const;

    Stores &m_stores;
    l10n::LocaleController &m_locale;
    PrivateNote *m_note;
    std::optional<PopoutRequest> m_request;
    bool m_allRoles = false;
    quint64 m_run = 0;
    Subscription m_requests;
    Subscription m_servers;
};

} // namespace corvane::social
