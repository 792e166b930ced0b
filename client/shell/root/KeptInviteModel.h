#pragma once

#include "api/ApiResult.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace corvane {
namespace api {
class InviteApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::shell {

// An invite link opened while nobody was signed in waits for the next sign-in, and that may be
// somebody else at the same computer. So it is not joined on its own: the server it leads to
// is shown (name, member count) and the person who signed in joins it or drops it.
class KeptInviteModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Belongs to the root controller")
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QString membersText READ membersText NOTIFY changed)

public:
    struct Collaborators
    {
        api::InviteApi &inviteApi;
        l10n::LocaleController &locale;
        std::function<void(const QString &code)> join;
        std::function<void(const std::optional<ApiError> &failure)> previewFailed;
    };

    explicit KeptInviteModel(Collaborators collaborators, QObject *parent = nullptr);

    // Asks the service what the invite leads to and shows it; a newer offer replaces an older.
    void offer(const QString &code);
    // Takes the offer down without joining (also at sign-out).
    void clear();

    bool isShown() const { return m_preview.has_value(); }
    std::optional<QString> code() const;
    QString titleText() const;
    QString bodyText() const;
    QString membersText() const;

    Q_INVOKABLE void join();
    // Drops the offer shown; nothing when none is (the dialog also calls it as it closes).
    Q_INVOKABLE void cancel()
    {
        if (isShown())
            clear();
    }

signals:
    void changed();

private:
    struct Preview
    {
        QString code;
        QString serverName;
        qint64 memberCount = 0;
    };

    Collaborators m_c;
    std::optional<Preview> m_preview;
    quint64 m_offers = 0; // an answer to an older offer is dropped
};

} // namespace corvane::shell
