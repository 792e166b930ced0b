/*
 * Puts one shared, read-only policy in front of Qt's network requests. createRequest() asks the
 * policy about the first URL and returns a RefusedReply when it says no; otherwise Qt sends the
 * request and guardRedirects() watches the reply for further hops. A refusal is marked by a
 * dynamic property on the reply itself, which refusedByPolicy() reads back, so no list of refused
 * replies is kept.
 */
#include "net/PolicyNetworkAccessManager.h"

#include "net/RefusedReply.h"

#include <QLoggingCategory>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcNetPolicy, "corvane.net")

namespace corvane::net {

namespace {

constexpr char refusedProperty[] = "corvaneRefusedByPolicy";

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace

// The policy must not be null, since createRequest() dereferences it without a check.
PolicyNetworkAccessManager::PolicyNetworkAccessManager(std::shared_ptr<const NetworkPolicy> policy,
                                                       QObject *parent)
    : QNetworkAccessManager(parent)
    , m_policy(std::move(policy))
{}

bool PolicyNetworkAccessManager::refusedByPolicy(const QNetworkReply *reply)
{
    // An unset property converts to false, so a reply that was never marked, like a null one,
    // counts as not refused.
    return reply && reply->property(refusedProperty).toBool();
}

QNetworkReply *PolicyNetworkAccessManager::createRequest(Operation op,
                                                         const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    if (!m_policy->allows(request.url())) {
        qCWarning(lcNetPolicy).noquote() << NetworkPolicy::refusalText(request.url());
        auto *reply = new RefusedReply(op, request, this);
        reply->setProperty(refusedProperty, true);
        return reply;
    }

    // Qt follows redirects inside the reply without coming back here, so every hop is checked
    // by hand; the caller's own redirect rule still applies on top.
    const auto wanted = static_cast<QNetworkRequest::RedirectPolicy>(
        request.attribute(QNetworkRequest::RedirectPolicyAttribute, int(redirectPolicy())).toInt());
    // Qt follows nothing under this policy, so there is no hop to guard.
    if (wanted == QNetworkRequest::ManualRedirectPolicy)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    QNetworkRequest checked(request);
    // Under this policy Qt emits redirected() and waits for redirectAllowed() before it follows,
    // which lets the guard stop a hop.
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, checked, outgoingData);
    // Connected before the caller has the reply, so the guard runs ahead of the caller's own
    // redirected() handlers. The caller's rule is passed along because the request sent no longer
    // carries it.
    guardRedirects(reply, wanted);
    return reply;
}

void PolicyNetworkAccessManager::guardRedirects(QNetworkReply *reply,
                                                QNetworkRequest::RedirectPolicy wanted)
{
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, wanted](const QUrl &target) {
        const QUrl from = reply->url();
        bool follow = m_policy->allows(target);
        if (!follow) {
            qCWarning(lcNetPolicy).noquote()
                << "redirect refused:" << NetworkPolicy::refusalText(target);
            // Set before abort(), which emits finished(), so that a finished handler can already
            // tell a policy refusal.
            reply->setProperty(refusedProperty, true);
        } else if (wanted == QNetworkRequest::NoLessSafeRedirectPolicy) {
            follow = !(from.scheme() == u"https" && target.scheme() == u"http");
        } else if (wanted == QNetworkRequest::SameOriginRedirectPolicy) {
            follow = isSameOrigin(from, target);
        }
        if (!follow) {
            reply->abort();
            return;
        }
        // A caller that verifies redirects itself gets the signal too and decides on its own.
        if (wanted != QNetworkRequest::UserVerifiedRedirectPolicy)
            emit reply->redirectAllowed();
    });
}

PolicyNetworkAccessManagerFactory::PolicyNetworkAccessManagerFactory(
    std::shared_ptr<const NetworkPolicy> policy)
    : m_policy(std::move(policy))
{}

QNetworkAccessManager *PolicyNetworkAccessManagerFactory::create(QObject *parent)
{
    return new PolicyNetworkAccessManager(m_policy, parent);
}

} // namespace corvane::net
