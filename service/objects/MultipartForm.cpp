/*
 * Splits a multipart/form-data body into parts held in memory. parseMultipartForm takes the
 * boundary from the Content-Type header, walks from delimiter to delimiter and hands the bytes
 * between two of them to parsePart. That separates headers from data and reads the part's names
 * through headerParameter, the helper that also reads the boundary. The first error ends the parse
 * with a text, so a caller gets either the full list or no parts.
 */
#include "service/objects/MultipartForm.h"

namespace corvane::service::objects {

namespace {

// A 65th part makes the whole form fail; the parts before it are not returned.
constexpr qsizetype maxParts = 64;
constexpr qsizetype maxHeaderBlock = 8 * 1024;

// How a quoted parameter value is read. MIME headers (the boundary) may escape with a
// backslash; form-data names never do: browsers, and the host, percent-escape a quote and line
// breaks and send a backslash as it is, so "C:\new" is a file name, not an escaped "n".
enum class Quoting
{
    BackslashEscapes,
    Literal,
};

// The value of `name` among the ";"-separated parameters of a header value, unquoting a
// quoted string.
std::optional<QByteArray> headerParameter(QByteArrayView value, QByteArrayView name,
                                          Quoting quoting)
{
    // The main value before the first ";", such as form-data, is skipped. Each round starts with
    // position on a ";".
    qsizetype position = value.indexOf(';');
    while (position >= 0 && position < value.size()) {
        position++;
        while (position < value.size() && (value[position] == ' ' || value[position] == '\t'))
            position++;
        const qsizetype equals = value.indexOf('=', position);
        // Also reached after a trailing ";", when no parameter is left to match.
        if (equals < 0)
            return std::nullopt;
        const QByteArray key = value.sliced(position, equals - position).trimmed().toByteArray();
        position = equals + 1;
        QByteArray parsed;
        if (position < value.size() && value[position] == '"') {
            position++;
            while (position < value.size() && value[position] != '"') {
                // With BackslashEscapes, a\"b inside the quotes is read as a"b; with Literal the
                // value ends at that quote, as a\. The bound test keeps a backslash in the last
                // place from moving position past the end.
                if (quoting == Quoting::BackslashEscapes && value[position] == '\\' &&
                    position + 1 < value.size())
                    position++;
                parsed.append(value[position]);
                position++;
            }
            if (position >= value.size())
                return std::nullopt; // unterminated quoted string
            position++;
            // The search starts behind the closing quote, so a ";" inside the quotes does not
            // separate parameters. Anything between the quote and the next ";" is dropped.
            const qsizetype next = value.indexOf(';', position);
            position = next < 0 ? value.size() : next;
        } else {
            const qsizetype next = value.indexOf(';', position);
            const qsizetype end = next < 0 ? value.size() : next;
            parsed = value.sliced(position, end - position).trimmed().toByteArray();
            position = end;
        }
        // The first match wins. Values of other parameters are parsed as well, because only that
        // finds where they end: in name="a;b"; filename="c" the first ";" belongs to the name.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return parsed;
    }
    return std::nullopt;
}

// Splits one part at its first blank line. The data after it is copied as it is, so binary content
// with further blank lines stays whole. Content-Disposition is required, Content-Type is optional,
// and other headers are ignored once they have a name and a colon.
std::variant<FormPart, QString> parsePart(QByteArrayView part)
{
    const qsizetype headerEnd = part.indexOf("\r\n\r\n");
    if (headerEnd < 0 || headerEnd > maxHeaderBlock)
        return QStringLiteral("A form part has no complete header block.");
    FormPart result;
    bool named = false;
    const QByteArrayView headers = part.first(headerEnd);
    // Trimming removes the CR that splitting at LF leaves behind. The views point into the list
    // from split(), which lives as long as the loop.
    for (QByteArrayView line : headers.toByteArray().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // Zero means an empty header name. A folded continuation line without a colon is refused
        // here too.
        if (colon <= 0)
            return QStringLiteral("A form part has a malformed header.");
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
            if (!value.startsWith("form-data"))
                return QStringLiteral("A form part is not form-data.");
            const auto partName = headerParameter(value, "name", Quoting::Literal);
            if (!partName)
                return QStringLiteral("A form part has no name.");
            result.name = QString::fromUtf8(*partName);
            named = true;
            if (const auto fileName = headerParameter(value, "filename", Quoting::Literal)) {
                result.fileName = QString::fromUtf8(*fileName);
                // Kept apart from the text, so an empty filename is still told from a missing one.
                result.hasFileName = true;
            }
        } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            result.contentType = value.toByteArray();
        }
    }
    if (!named)
        return QStringLiteral("A form part has no Content-Disposition.");
    result.data = part.sliced(headerEnd + 4).toByteArray();
    return result;
}

} // namespace

std::variant<QList<FormPart>, QString> parseMultipartForm(const QByteArray &contentTypeHeader,
                                                          const QByteArray &body)
{
    if (!contentTypeHeader.trimmed().toLower().startsWith("multipart/form-data"))
        return QStringLiteral("The body is not multipart/form-data.");
    // Read from the header as it came, not from the lower-cased copy, since delimiters are
    // compared byte by byte. An empty boundary would shrink the delimiter to "--".
    const auto boundary = headerParameter(contentTypeHeader, "boundary", Quoting::BackslashEscapes);
    if (!boundary || boundary->isEmpty() || boundary->size() > 200)
        return QStringLiteral("The multipart boundary is missing.");

    const QByteArray delimiter = "--" + *boundary;
    // The line break before a delimiter belongs to the delimiter, not to the data: with boundary
    // X, "abc\r\n--X" ends a part whose data is "abc".
    const QByteArray separator = "\r\n" + delimiter;
    // The first delimiter may follow a preamble, or open the body directly.
    qsizetype position;
    if (body.startsWith(delimiter)) {
        position = delimiter.size();
    } else {
        const qsizetype first = body.indexOf(separator);
        if (first < 0)
            return QStringLiteral("The multipart body has no parts.");
        position = first + separator.size();
    }

    QList<FormPart> parts;
    while (true) {
        // Here position stands just behind a delimiter. mid() gives fewer than two bytes near the
        // end, so a body cut off there is answered as malformed. Bytes after the closing delimiter
        // are ignored.
        if (body.mid(position, 2) == "--")
            return parts; // the closing delimiter
        // Transport padding may follow a delimiter before its line break.
        while (position < body.size() && (body[position] == ' ' || body[position] == '\t'))
            position++;
        if (body.mid(position, 2) != "\r\n")
            return QStringLiteral("A multipart delimiter is malformed.");
        position += 2;
        const qsizetype next = body.indexOf(separator, position);
        if (next < 0)
            return QStringLiteral("The multipart body ends without its closing delimiter.");
        if (parts.size() >= maxParts)
            return QStringLiteral("The form has too many parts.");
        auto part = parsePart(QByteArrayView(body).sliced(position, next - position));
        if (const QString *error = std::get_if<QString>(&part))
            return *error;
        parts.append(std::move(std::get<FormPart>(part)));
        // The delimiter that ended this part also opens the next one.
        position = next + separator.size();
    }
}

} // namespace corvane::service::objects
