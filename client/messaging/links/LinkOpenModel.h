#pragma once

#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
class KeyValueStorage;
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// A link pressed in a message, on its way out of the app: it is asked about first, in a dialog
// naming the host, unless the user trusts that host. Only http and https addresses get this
// far, and the address that leaves is the parsed one written out again, never the raw text.
class LinkOpenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QString title READ title NOTIFY pendingChanged)
    Q_PROPERTY(QString host READ host NOTIFY pendingChanged)
    Q_PROPERTY(QString url READ url NOTIFY pendingChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

public:
    // Opens the address in the system's browser; answers an empty text on success, else the
    // reason.
    using Opener = std::function<QFuture<QString>(const QString &url)>;

    // Where the trusted hosts are kept between runs.
    static constexpr QLatin1StringView kTrustedHostsKey{"corvane.trustedLinkHosts"};

    LinkOpenModel(Stores &stores, KeyValueStorage *storage, l10n::LocaleController &locale,
                  Opener opener, QObject *parent = nullptr);

    bool pending() const;
    QString title() const;
    QString host() const;
    QString url() const;
    bool opening() const { return m_opening; }
    bool isTrusted(const QString &host) const;

    // A link was pressed; an address that is not a web address is ignored.
    Q_INVOKABLE void request(const QString &address, const QString &title = {});
    Q_INVOKABLE void cancel();
    // Opens the pending link; with `trustHost` its host opens without asking from now on.
    Q_INVOKABLE void confirm(bool trustHost = false);

signals:
    void pendingChanged();
    void openingChanged();

private:
    void open(const QString &address);
    void setOpening(bool opening);
    void saveTrusted();

    Stores &m_stores;
    KeyValueStorage *m_storage;
    l10n::LocaleController &m_locale;
    Opener m_opener;
    QSet<QString> m_trusted;
    bool m_opening = false;
    Subscription m_links;
};

} // namespace corvane::messaging
