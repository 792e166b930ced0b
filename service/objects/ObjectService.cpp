/*
 * Turns signed upload forms into stored objects and serves objects by key, answering with plain
 * reply values that know nothing of the HTTP server. An upload passes the size check, the form
 * parser and the signer before it reaches the storage. The key and content type it is stored under
 * come from the signer's grant, not from the posted fields.
 */
#include "service/objects/ObjectService.h"

#include "service/objects/MultipartForm.h"
#include "service/objects/ObjectKey.h"
#include "service/objects/ObjectsLog.h"

namespace corvane::service::objects {

namespace {

ObjectReply textReply(int status, const QString &text)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8(), {}};
}

} // namespace

// The methods use both pointers without a null check, so neither may be null.
ObjectService::ObjectService(std::unique_ptr<ObjectStorage> storage,
                             std::unique_ptr<UploadSigner> signer, QUrl baseUrl)
    : m_storage(std::move(storage))
    , m_signer(std::move(signer))
    , m_baseUrl(std::move(baseUrl))
{}

std::optional<UploadSession> ObjectService::createUploadSession(const UploadRequest &request,
                                                                std::chrono::seconds lifetime) const
{
    // The base address serves twice, as the target of the form and as the start of the public URL.
    // Changing it affects only sessions made afterwards.
    return m_signer->createSession(request, m_baseUrl, m_baseUrl, lifetime);
}

ObjectReply ObjectService::upload(const QByteArray &contentTypeHeader, const QByteArray &body)
{
    if (!m_storage->isReady())
        return textReply(404, QStringLiteral("The storage is not ready."));
    // This counts the whole body, form overhead included. The limit for the file itself is known
    // only once the policy is verified.
    if (body.size() > maxFormSize)
        return textReply(413, QStringLiteral("The upload is too large."));

    const auto parsed = parseMultipartForm(contentTypeHeader, body);
    if (const QString *error = std::get_if<QString>(&parsed))
        return textReply(400, *error);
    const auto &parts = std::get<QList<FormPart>>(parsed);

    // Fields count only before the file, as the form is defined; anything after it is ignored.
    QHash<QString, QString> fields;
    // Points into `parts`, which `parsed` owns until the method returns.
    const FormPart *file = nullptr;
    for (const FormPart &part : parts) {
        if (part.name == QLatin1String("file")) {
            file = &part;
            break;
        }
        // insert() would replace the earlier value, leaving it to the order of the parts which one
        // the signer sees.
        if (fields.contains(part.name))
            return textReply(400, QStringLiteral("A form field is repeated."));
        fields.insert(part.name, QString::fromUtf8(part.data));
    }
    if (!file)
        return textReply(400, QStringLiteral("The form has no file."));

    const auto verified = m_signer->verify(fields);
    if (const auto *refusal = std::get_if<UploadRefusal>(&verified))
        return textReply(refusal->status, refusal->message);
    const auto &grant = std::get<UploadGrant>(verified);
    // A file of exactly maxSize bytes is accepted.
    if (file->data.size() > grant.maxSize)
        return textReply(413, QStringLiteral("The file is larger than allowed."));
    if (!m_storage->put(grant.objectKey, file->data, grant.contentType))
        return textReply(500, QStringLiteral("The file could not be stored."));
    qCDebug(lcObjects) << "stored" << grant.objectKey << file->data.size() << "bytes";
    return {204, {}, {}, {}};
}

ObjectReply ObjectService::download(const QString &key) const
{
    // A malformed key and a missing object get the same answer.
    if (!isValidObjectKey(key))
        return textReply(404, QStringLiteral("Not found."));
    const auto object = m_storage->get(key);
    if (!object)
        return textReply(404, QStringLiteral("Not found."));
    ObjectReply reply{200,
                      object->contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                                    : object->contentType.toUtf8(),
                      object->bytes,
                      {}};
    // Uploaded bytes are served from the API origin: never let them run as a page there.
    reply.headers = {{QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
                     {QByteArrayLiteral("Content-Security-Policy"),
                      QByteArrayLiteral("default-src 'none'; sandbox")}};
    return reply;
}

} // namespace corvane::service::objects
