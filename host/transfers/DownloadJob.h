#pragma once

#include "host/bridge/CommandOutcome.h"
#include "host/transfers/DownloadSink.h"
#include "host/transfers/HttpClient.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace corvane::host {

// One attachment download into a path the user chose. The body streams into a DownloadSink as
// it arrives; the job deletes itself once its future has a result.
class DownloadJob final : public QObject
{
    Q_OBJECT

public:
    DownloadJob(std::unique_ptr<LocalAwareHttpClient> client, QUrl url, QString targetPath,
                QThreadPool *writerPool, QObject *parent);
    ~DownloadJob() override;

    QFuture<CommandOutcome> start();

private:
    void onReadyRead();
    void onFinished();
    void settle(CommandOutcome outcome);
    bool hasSuccessStatus() const;

    std::unique_ptr<LocalAwareHttpClient> m_client;
    QUrl m_url;
    QString m_targetPath;
    QThreadPool *m_writerPool;
    QNetworkReply *m_reply = nullptr;
    std::unique_ptr<DownloadSink> m_sink;
    QPromise<CommandOutcome> m_promise;
    bool m_writeFailed = false;
    bool m_settled = false;
};

} // namespace corvane::host
