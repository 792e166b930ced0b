/*
 * Encodes a presigned upload as one multipart/form-data byte array held in memory. The caller
 * takes the content type out of the form fields, checks its syntax and then has the body built
 * with it. A random boundary separates the parts; it is tested against names, values and file
 * bytes, because values and file bytes go in unescaped.
 */
#include "host/transfers/MultipartBody.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace corvane::host {

namespace {

// Names inside Content-Disposition are quoted; escape the quote and line breaks the way
// browsers do so that a name can never end the header or start a new one.
QByteArray quotedName(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return '"' + out + '"';
}

QByteArray randomBoundary()
{
    // 24 random bytes become 48 hex digits, so with the 11-character prefix a boundary has 59
    // characters, within the 70 that multipart allows.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    return "----corvane" + bytes.toHex();
}

bool containsBoundary(const QList<FormField> &fields, const QByteArray &fileBytes,
                      const QString &fileName, const QByteArray &boundary)
{
    if (fileBytes.contains(boundary) || fileName.toUtf8().contains(boundary))
        return true;
    for (const FormField &field : fields) {
        if (field.name.toUtf8().contains(boundary) || field.value.toUtf8().contains(boundary))
            return true;
    }
    return false;
}

} // namespace

// For example, text/plain; charset="utf-8" matches, while "text" lacks a subtype and "text/plain;"
// lacks a parameter after the semicolon, so both fail.
bool isValidMediaType(const QString &text)
{
    // RFC 9110 media-type; token characters are those of tchar.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        R"((?:[ \t]*;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-]+=(?:[!#$%&'*+.^_`|~0-9A-Za-z-]+|"(?:[^"\\\x00-\x08\x0A-\x1F\x7F]|\\[^\x00-\x08\x0A-\x1F\x7F])*"))*$)"));
    return pattern.match(text).hasMatch();
}

std::optional<QString> formContentType(const QList<FormField> &fields)
{
    std::optional<QString> lower;
    for (const FormField &field : fields) {
        if (field.name == u"Content-Type")
            return field.value;
        // Keeps the first lower-case match but goes on looking, because an exact "Content-Type"
        // further down the list still wins. Other spellings are not matched.
        if (field.name == u"content-type" && !lower)
            lower = field.value;
    }
    return lower;
}

MultipartBody buildMultipartForm(const QList<FormField> &fields, const QString &fileName,
                                 const QByteArray &fileBytes,
                                 const std::optional<QString> &fileContentType)
{
    QByteArray boundary = randomBoundary();
    while (containsBoundary(fields, fileBytes, fileName, boundary))
        boundary = randomBoundary();

    QByteArray body;
    body.reserve(fileBytes.size() + 256 * (fields.size() + 1));
    for (const FormField &field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedName(field.name) + "\r\n\r\n";
        body += field.value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body +=
        "Content-Disposition: form-data; name=\"file\"; filename=" + quotedName(fileName) + "\r\n";
    if (fileContentType)
        body += "Content-Type: " + fileContentType->toUtf8() + "\r\n";
    // The empty line ends the part's headers, whether or not a Content-Type line was written.
    body += "\r\n";
    body += fileBytes;
    // The leading line break belongs to the delimiter, so the file bytes arrive unchanged even
    // when they are empty or end in a line break themselves.
    body += "\r\n--" + boundary + "--\r\n";

    return {"multipart/form-data; boundary=" + boundary, body};
}

} // namespace corvane::host
