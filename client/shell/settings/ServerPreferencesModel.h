#pragma once

#include "records/ServerRecords.h"
#include "stores/ServerStore.h"
#include "stores/Store.h"

#include <QObject>
#include <QString>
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

namespace corvane::shell {

// The server tab of the user settings: whether mentions in the active server notify the user.
// The switch flips at once and goes back when the service refuses.
class ServerPreferencesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    // False until the active server's member list holds the user.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(bool mentionsEnabled READ mentionsEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    ServerPreferencesModel(Stores &stores, api::Catalogue &catalogue,
                           l10n::LocaleController &locale, QObject *parent = nullptr);

    bool available() const { return ownEntry() != nullptr; }
    QString serverName() const;
    bool mentionsEnabled() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void toggleMentions();

signals:
    void changed();

private:
    // What the tab shows of a server state.
    struct Shown
    {
        std::optional<QString> serverId;
        QString serverName;
        std::optional<bool> mentionsEnabled; // none: the user's entry is not loaded
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    Shown shownIn(const ServerState &state) const;
    const ServerMember *ownEntry() const;
    const ServerMember *ownEntryIn(const ServerState &state) const;

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    Subscription m_servers;
    bool m_busy = false;
};

} // namespace corvane::shell
