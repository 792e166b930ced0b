/*
 * Keeps one link preview in step with a text being written. A text is reduced to the encoded
 * address of its first link; a new address drops the old state and starts a timer, whose timeout
 * asks the service, and the answer fills the preview that the getters turn into card strings. The
 * current address is the key throughout: repeated edits, late answers and dismissals are all
 * judged by comparing with it. The signal goes out after the fields are set, so a listener reads
 * the new state.
 */
#include "messaging/composer/LinkPreviewDraft.h"

#include "api/LinkPreviewApi.h"
#include "api/MessageParts.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "messaging/content/Links.h"
#include "messaging/content/MessageContent.h"

namespace corvane::messaging {

namespace {

QString trimmedOr(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

LinkPreviewDraft::LinkPreviewDraft(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
{
    Q_ASSERT(m_o.locale);
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_o.delayMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkPreviewDraft::resolve);
}

LinkPreviewDraft::~LinkPreviewDraft()
{
    cancel();
}

void LinkPreviewDraft::follow(const QString &text, bool enabled)
{
    const auto link = firstLink(text);
    // This looks at the text itself, not at `enabled`: taking the link out forgets the dismissal,
    // while only switching previews off keeps it.
    if (!link)
        m_dismissedAddress.clear();
    const QString address = link && enabled ? link->toString(QUrl::FullyEncoded) : QString();
    // Typing around an unchanged link neither restarts the delay nor drops a preview already
    // fetched.
    if (address == m_address)
        return;
    cancel();
    m_address = address;
    m_preview.reset();
    m_loading = false;
    // A dismissed address is still recorded as current, but no request is started for it.
    if (!address.isEmpty() && address != m_dismissedAddress)
        m_timer.start();
    emit changed();
}

void LinkPreviewDraft::resolve()
{
    if (!m_o.previews || m_address.isEmpty())
        return;
    m_loading = true;
    emit changed();
    // Captured by value, because the text may hold another link by the time the answer comes; such
    // an answer must not touch the newer state.
    const QString address = m_address;
    m_request = m_o.previews->resolve(address);
    async::whenFinishedOwned(m_request, this,
                             [this, address](std::optional<api::ApiResult<LinkPreview>> answer) {
                                 if (address != m_address)
                                     return;
                                 m_request = {};
                                 m_loading = false;
                                 // A failed or absent answer leaves the preview empty, and with
                                 // loading off shown() then turns false.
                                 if (answer && answer->ok())
                                     m_preview = answer->value();
                                 emit changed();
                             });
}

void LinkPreviewDraft::cancel()
{
    // The address may still be waiting out its delay with no request made, so the timer has to
    // stop as well.
    m_timer.stop();
    if (m_request.isValid() && !m_request.isFinished())
        m_request.cancel();
    m_request = {};
}

void LinkPreviewDraft::dismiss()
{
    if (m_address.isEmpty())
        return;
    cancel();
    // m_address stays set, so later edits around the same link return early in follow() and start
    // nothing.
    m_dismissedAddress = m_address;
    m_preview.reset();
    m_loading = false;
    emit changed();
}

void LinkPreviewDraft::applyTo(api::OutgoingMessage &message, const QString &text) const
{
    // Encoded the same way as in follow(), or the comparison would miss. Checking the text at hand
    // keeps the dismissal of one link from suppressing the preview of another.
    const auto link = firstLink(text);
    if (!m_dismissedAddress.isEmpty() && link &&
        link->toString(QUrl::FullyEncoded) == m_dismissedAddress)
        message.suppressLinkPreview = true;
    else if (m_preview)
        message.linkPreview = m_preview;
}

bool LinkPreviewDraft::shown() const
{
    // During the delay there is neither loading nor a preview, so the card stays hidden until the
    // request starts.
    return !m_address.isEmpty() && m_address != m_dismissedAddress && (m_loading || m_preview);
}

QString LinkPreviewDraft::url() const
{
    const QString url = m_preview ? m_preview->url : m_address;
    // The address reported by the service passes the same http and https check as a typed one;
    // failing it gives an empty string.
    const auto address = webAddress(url);
    return address ? outgoingAddress(*address) : QString();
}

QString LinkPreviewDraft::site() const
{
    const QString site = m_preview ? trimmedOr(m_preview->siteName) : QString();
    // Falls back in order: the site name, the host of url(), then a localized label.
    if (!site.isEmpty())
        return withoutDirectionalControls(site);
    const QString host = displayHost(QUrl(url()));
    return host.isEmpty() ? m_o.locale->t(QStringLiteral("composer.preview.externalSite")) : host;
}

QString LinkPreviewDraft::title() const
{
    if (m_loading)
        return m_o.locale->t(QStringLiteral("composer.preview.loadingTitle"));
    const QString title = m_preview ? trimmedOr(m_preview->title) : QString();
    return title.isEmpty() ? site() : withoutDirectionalControls(title);
}

QString LinkPreviewDraft::description() const
{
    if (m_loading)
        return m_o.locale->t(QStringLiteral("composer.preview.loadingBody"));
    return m_preview ? withoutDirectionalControls(trimmedOr(m_preview->description)) : QString();
}

QString LinkPreviewDraft::image() const
{
    if (!m_preview || !m_preview->imageUrl)
        return {};
    const auto url = webAddress(*m_preview->imageUrl);
    // Without a policy function no image is given at all.
    return url && m_o.imagePolicy && m_o.imagePolicy(*url) ? url->toString() : QString();
}

} // namespace corvane::messaging
