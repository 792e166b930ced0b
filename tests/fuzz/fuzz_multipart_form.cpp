// The object storage's reading of a presigned upload: a multipart/form-data body from any
// client, with a Content-Type header it chose too.

#include "service/objects/MultipartForm.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace corvane::service::objects;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The first line is the Content-Type header, the rest the body.
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray header = lineEnd < 0 ? input : input.first(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.sliced(lineEnd + 1);

    const auto parsed = parseMultipartForm(header, body);
    if (const auto *parts = std::get_if<QList<FormPart>>(&parsed)) {
        if (parts->size() > 64)
            std::abort(); // the part limit holds
        qsizetype total = 0;
        for (const FormPart &part : *parts) {
            total += part.data.size();
            if (!body.contains(part.data))
                std::abort(); // part data is cut from the body, never made up
        }
        if (total > body.size())
            std::abort();
    }
    // The same body under a plain boundary reaches the part reading for any input.
    (void)parseMultipartForm("multipart/form-data; boundary=b", input);
    return 0;
}
