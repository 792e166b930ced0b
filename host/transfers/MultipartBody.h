#pragma once

#include "host/transfers/Transfers.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::host {

// True when `text` is a media type a request may carry: type "/" subtype, both tokens, followed
// by optional "; name=value" parameters (value a token or a quoted string).
bool isValidMediaType(const QString &text);

// The file's content type as the presigned form states it: the field "Content-Type" when the
// form has that exact key, else "content-type", else none.
std::optional<QString> formContentType(const QList<FormField> &fields);

// A multipart/form-data body: one text part per field in order, then the part "file".
struct MultipartBody
{
    QByteArray contentType; // multipart/form-data with its boundary
    QByteArray body;
};

// Builds the body of a presigned upload. `fileContentType` is sent as the file part's
// Content-Type when given (the caller has checked it with isValidMediaType).
MultipartBody buildMultipartForm(const QList<FormField> &fields, const QString &fileName,
                                 const QByteArray &fileBytes,
                                 const std::optional<QString> &fileContentType);

} // namespace corvane::host
