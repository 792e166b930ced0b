/*
 * Builds a reply that has failed from the start but announces it later, through a queued call.
 */
#include "net/RefusedReply.h"

#include "net/NetworkPolicy.h"

#include <QMetaObject>

namespace corvane::net {

RefusedReply::RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                           QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly);
    setError(QNetworkReply::ContentAccessDenied, NetworkPolicy::refusalText(request.url()));
    // The queued call is dropped if the reply is deleted first. Finished is set before the signals
    // so that handlers see isFinished() as true.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setFinished(true);
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        },
        Qt::QueuedConnection);
}

} // namespace corvane::net
