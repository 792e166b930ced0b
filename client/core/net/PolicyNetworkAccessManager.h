#pragma once

#include "net/NetworkPolicy.h"

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

#include <memory>

class QNetworkReply;

namespace corvane::net {

// A network access manager that sends nothing the policy refuses: such a request gets a reply
// that fails at once with QNetworkReply::ContentAccessDenied and the policy's refusal text, and
// no connection is made. Redirects are checked hop by hop; a refused hop aborts the reply.
class PolicyNetworkAccessManager final : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit PolicyNetworkAccessManager(std::shared_ptr<const NetworkPolicy> policy,
                                        QObject *parent = nullptr);

    const NetworkPolicy &policy() const { return *m_policy; }

    // True when `reply` was stopped by the policy, before it was sent or at a redirect.
    static bool refusedByPolicy(const QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    void guardRedirects(QNetworkReply *reply, QNetworkRequest::RedirectPolicy wanted);

    std::shared_ptr<const NetworkPolicy> m_policy;
};

// Gives the QML engine managers that share the one policy. The engine calls create() from its
// loader threads; the policy is immutable, so that is safe.
class PolicyNetworkAccessManagerFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    explicit PolicyNetworkAccessManagerFactory(std::shared_ptr<const NetworkPolicy> policy);
    QNetworkAccessManager *create(QObject *parent) override;

private:
    std::shared_ptr<const NetworkPolicy> m_policy;
};

} // namespace corvane::net
