#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
class KeyValueStorage;
namespace api {
class UserApi;
}
} // namespace corvane

namespace corvane::presence {

// The user's presence choice and its publication to the service.
class PresenceController : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        Stores *stores = nullptr;                // required
        KeyValueStorage *localStorage = nullptr; // where the preference is read back from
        // Where the status goes (the catalogue's account operations); none: nothing is sent.
        api::UserApi *userApi = nullptr;
        // The signed-in user's id as the stored "user" record has it.
        std::function<std::optional<QString>()> ownUserId;
        std::function<QString(const QString &key, const QVariantMap &params)> translate;
    };

    explicit PresenceController(Options options, QObject *parent = nullptr);

    // The user's choice from the presence menu or the tray. Values other than the four
    // presences are ignored. Finishes once the service answered (at once when nothing is
    // sent), so a view can show that the choice is being saved.
    QFuture<void> setPresence(const QString &presence);

    // Sends the stored preference after every hub start and reconnect; failures are silent
    // (the next connection sends it again). Finishes once the service answered.
    QFuture<void> publishPresence();

private:
    QString text(const QString &key) const;

    Options m_options;
    Stores &m_stores;
};

} // namespace corvane::presence
