#pragma once

#include "service/http/HttpRequest.h"

#include <QByteArrayView>
#include <QString>

namespace corvane::service::http {

// Parses the request line and the header lines of one request (the head without its closing
// blank line) into `request`. Answers why the head is refused, or an empty text when it is
// well formed. Kept apart from the connection so every byte of it can be fuzzed.
QString parseRequestHead(QByteArrayView head, HttpRequest *request, bool *http10);

// The body the head announces: its length, or the status and reason to refuse it with.
struct AnnouncedBody
{
    qint64 length = 0;
    int refusalStatus = 0; // 0 when the length is usable
    QString refusal;
};
AnnouncedBody announcedBody(const HttpRequest &request);

} // namespace corvane::service::http
