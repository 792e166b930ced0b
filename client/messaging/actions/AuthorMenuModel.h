#pragma once

#include "records/UserRecords.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace api {
class FriendsApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// The menu on a message's author (avatar or name, context gesture): the entries the member
// list's menu offers for that person, decided by the permission rules on the author's member
// entry, with sending a message and blocking working from here. The moderation entries (roles,
// timeout, mute, ban, kick) and the server invite show where the rules allow them, disabled
// until the member list brings their dialogs.
class AuthorMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // action, label, enabled
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    struct Context
    {
        Stores *stores = nullptr;
        api::FriendsApi *friends = nullptr;
        l10n::LocaleController *locale = nullptr;
        std::function<QString()> channelId;
        std::function<QString()> serverId;
        std::function<void(const DirectContact &)> openDirectMessage;
    };

    explicit AuthorMenuModel(Context context, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QVariantList entries() const { return m_entries; }
    bool busy() const { return m_busy; }

    // Works out the entries for the author of the message; answers whether there is any (no
    // entry, no menu).
    Q_INVOKABLE bool prepare(const QString &messageId);
    // "message" or "block"; the other entries do nothing yet.
    Q_INVOKABLE void trigger(const QString &action);

signals:
    void changed();
    // The menu's work is done: it closes.
    void finished();

private:
    bool isBlocked() const;
    void toggleBlock();

    Context m_c;
    QString m_userId;
    DirectContact m_contact;
    QString m_title;
    QVariantList m_entries;
    bool m_busy = false;
};

} // namespace corvane::messaging
