// Both ends of a presigned upload: the body the host builds from the service's form fields and
// the picked file, read back by the service's object storage. Whatever the names, values and
// bytes, the service must read exactly what the host meant to send.

#include "host/transfers/MultipartBody.h"  // the host's building
#include "service/objects/MultipartForm.h" // the service's reading (service/objects)

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kLongestName = 512;
constexpr qsizetype kMostFields = 16;

QString nameFrom(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.left(kLongestName));
}

// How a name reads after the form encoding every browser uses, which the host follows: a
// quote and line breaks are percent-escaped, everything else is sent as it is.
QString asEncoded(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return QString::fromUtf8(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool typed = data[0] & 1;
    // The rest, split at NULs: file name, file bytes, then field names and values in turn.
    const QList<QByteArray> pieces =
        QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1))
            .split('\0');
    const QString fileName = nameFrom(pieces.value(0));
    const QByteArray fileBytes = pieces.value(1);
    QList<corvane::host::FormField> fields;
    for (qsizetype i = 2; i + 1 < pieces.size() && fields.size() < kMostFields; i += 2)
        fields.append({nameFrom(pieces[i]), QString::fromUtf8(pieces[i + 1])});
    const std::optional<QString> contentType =
        typed ? std::optional<QString>(QStringLiteral("image/png")) : std::nullopt;

    const corvane::host::MultipartBody built =
        corvane::host::buildMultipartForm(fields, fileName, fileBytes, contentType);
    const auto parsed =
        corvane::service::objects::parseMultipartForm(built.contentType, built.body);
    const auto *parts = std::get_if<QList<corvane::service::objects::FormPart>>(&parsed);
    if (!parts || parts->size() != fields.size() + 1)
        std::abort(); // the service refused or miscounted a body the host built
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const auto &part = parts->at(i);
        if (part.name != asEncoded(fields[i].name) || part.data != fields[i].value.toUtf8() ||
            part.hasFileName)
            std::abort();
    }
    const auto &file = parts->last();
    if (file.name != QStringLiteral("file") || !file.hasFileName ||
        file.fileName != asEncoded(fileName) || file.data != fileBytes ||
        file.contentType != (typed ? QByteArray("image/png") : QByteArray()))
        std::abort();
    return 0;
}
