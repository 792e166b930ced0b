#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace corvane::service::objects {

struct FormPart
{
    QString name;
    QString fileName;
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

// A multipart/form-data body split into its parts, or a text saying why it is not one.
// `contentTypeHeader` is the request's Content-Type, which carries the boundary.
std::variant<QList<FormPart>, QString> parseMultipartForm(const QByteArray &contentTypeHeader,
                                                          const QByteArray &body);

} // namespace corvane::service::objects
