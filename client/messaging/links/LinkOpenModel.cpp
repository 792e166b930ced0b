/*
 * Takes a pressed address through parsing and then either straight to the opener, when its host is
 * trusted, or into the link store, where it waits for the dialog. confirm() parses the waiting
 * address again and hands it to the same open(), whose outcome clears the store or shows an error
 * toast. Trusted hosts are kept in lower case in memory and saved whenever a confirmation trusts
 * one.
 */
#include "messaging/links/LinkOpenModel.h"

#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "messaging/content/Links.h"
#include "messaging/content/MessageContent.h"
#include "stores/KeyValueStorage.h"
#include "stores/Stores.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::messaging {

LinkOpenModel::LinkOpenModel(Stores &stores, KeyValueStorage *storage,
                             l10n::LocaleController &locale, Opener opener, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_storage(storage)
    , m_locale(locale)
    , m_opener(std::move(opener))
{
    // A missing item, unreadable JSON or JSON that is not an array gives an empty array, so a
    // damaged value only means that hosts are asked about again.
    if (m_storage) {
        const QJsonArray hosts =
            QJsonDocument::fromJson(
                m_storage->item(QString(kTrustedHostsKey)).value_or(QString()).toUtf8())
                .array();
        for (const QJsonValue &host : hosts) {
            if (host.isString() && !host.toString().isEmpty())
                m_trusted.insert(host.toString().toLower());
        }
    }
    // The link's properties are read from the store on demand, so this one signal covers them all.
    m_links =
        m_stores.linkOpen.subscribe([this](const auto &, const auto &) { emit pendingChanged(); });
}

bool LinkOpenModel::pending() const
{
    return m_stores.linkOpen.pendingLink().has_value();
}

QString LinkOpenModel::title() const
{
    const auto &link = m_stores.linkOpen.pendingLink();
    if (!link)
        return {};
    if (!link->title.isEmpty())
        return link->title;
    return link->host.isEmpty() ? m_locale.t(QStringLiteral("externalLink.modal.defaultTitle"))
                                : link->host;
}

QString LinkOpenModel::host() const
{
    const auto &link = m_stores.linkOpen.pendingLink();
    return link ? link->host : QString();
}

QString LinkOpenModel::url() const
{
    const auto &link = m_stores.linkOpen.pendingLink();
    return link ? link->url : QString();
}

bool LinkOpenModel::isTrusted(const QString &host) const
{
    return !host.isEmpty() && m_trusted.contains(host.toLower());
}

void LinkOpenModel::request(const QString &address, const QString &title)
{
    const std::optional<QUrl> url = webAddress(address.trimmed());
    if (!url)
        return;
    const QString outgoing = outgoingAddress(*url);
    // The parsed host is compared here and stored by confirm(), so both sides match; displayHost()
    // is only for showing.
    if (isTrusted(url->host())) {
        open(outgoing);
        return;
    }
    m_stores.linkOpen.requestLinkOpen(
        PendingLink{withoutDirectionalControls(title.trimmed()), outgoing, displayHost(*url)});
}

void LinkOpenModel::cancel()
{
    // While the opener runs, its answer decides whether the link goes.
    if (!m_opening)
        m_stores.linkOpen.clearPendingLink();
}

void LinkOpenModel::confirm(bool trustHost)
{
    const auto &link = m_stores.linkOpen.pendingLink();
    if (!link || m_opening)
        return;
    // The pending address was checked on the way in; it is checked again on the way out.
    const std::optional<QUrl> url = webAddress(link->url);
    if (!url) {
        m_stores.linkOpen.clearPendingLink();
        return;
    }
    // Trust is recorded before the opener answers, so it stays even when opening fails.
    if (trustHost) {
        m_trusted.insert(url->host().toLower());
        saveTrusted();
    }
    open(outgoingAddress(*url));
}

void LinkOpenModel::open(const QString &address)
{
    if (!m_opener)
        return;
    setOpening(true);
    // Only an empty text counts as success; a reason or a missing answer shows the toast. A failed
    // link stays pending, so it can be confirmed again.
    async::whenFinished(m_opener(address), this, [this](std::optional<QString> error) {
        setOpening(false);
        if (error && error->isEmpty()) {
            m_stores.linkOpen.clearPendingLink();
            return;
        }
        m_stores.toast.error(m_locale.t(QStringLiteral("externalLink.error.openFailed")));
    });
}

void LinkOpenModel::setOpening(bool opening)
{
    if (opening == m_opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

void LinkOpenModel::saveTrusted()
{
    if (!m_storage)
        return;
    QStringList hosts(m_trusted.begin(), m_trusted.end());
    // A set has no fixed order; sorting makes the same hosts always give the same stored text.
    hosts.sort();
    m_storage->setItem(
        QString(kTrustedHostsKey),
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(hosts)).toJson(QJsonDocument::Compact)));
}

} // namespace corvane::messaging
