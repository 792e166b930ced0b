#pragma once

#include "api/WireRecords.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
struct ApiError;
namespace api {
class InviteApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

// The card's status key for a code the service refused to show: expired, used up, or
// unavailable for any other reason.
QString refusalStatusKey(const std::optional<ApiError> &failure);

// The invite cards of the conversation timeline. The details of a code are fetched once and
// kept for the life of the program (a failed fetch is not kept, so the next card tries
// again); what a card says is worked out at each look from those details and the user's
// servers, so a card turns from "Join" to "Open" once the user is in.
class InviteCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The invite cards belong to the conversation view")
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    struct Options
    {
        Stores *stores = nullptr;
        api::InviteApi *invites = nullptr;
        l10n::LocaleController *locale = nullptr;
        // Joins (or opens) the server of a code, with its toasts; finishes when done.
        std::function<QFuture<void>(const QString &code)> join;
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    };

    explicit InviteCards(Options options, QObject *parent = nullptr);
    ~InviteCards() override;

    int revision() const { return m_revision; }

    // state ("loading", "ready", "failed"), serverName, initials, iconUrl, members, status,
    // button, enabled, unavailable. Starts the fetch of an unknown code.
    Q_INVOKABLE QVariantMap card(const QString &code);
    Q_INVOKABLE void join(const QString &code);
    QFuture<void> joinCode(const QString &code);

signals:
    void changed();

private:
    void fetch(const QString &code);
    void bump();

    Options m_o;
    QHash<QString, api::InvitePreview> m_cache;
    QSet<QString> m_fetching;
    QHash<QString, QString> m_failed; // code: the status key of its refusal
    QSet<QString> m_busy;
    int m_revision = 0;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace corvane::social
