#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace corvane::net {

// The reply to a request the network policy refused: no data, an error, finished on the next
// turn of the event loop (callers connect after the request call returns).
class RefusedReply final : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                 QObject *parent);

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace corvane::net
