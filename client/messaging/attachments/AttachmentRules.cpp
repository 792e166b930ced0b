/*
 * Stateless rules for attachments: which offered files fit into the queue, and how a file's media
 * type, badge and size are written.
 */
#include "messaging/attachments/AttachmentRules.h"

#include <algorithm>

namespace corvane::messaging {

FileBatch acceptFiles(const QList<OfferedFile> &offered, qsizetype queued)
{
    // Held at 0, so a queue at or over the limit takes nothing.
    const qsizetype free = std::max<qsizetype>(0, kMaxQueuedAttachments - queued);
    FileBatch batch;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const OfferedFile &file = offered.at(i);
        // A refused file uses up no place: with four queued, an empty file followed by a good one
        // still gets the good one in.
        if (file.name.trimmed().isEmpty() || file.size <= 0 || file.size > kMaxAttachmentBytes ||
            batch.accepted.size() >= free) {
            ++batch.rejected;
            continue;
        }
        batch.accepted.append(i);
    }
    return batch;
}

QString uploadContentType(const QString &fileName, const QString &mediaType)
{
    if (!mediaType.isEmpty())
        return mediaType;
    // Only the last dot counts: "a.tar.gz" gives "gz". Without a dot the extension is empty and
    // the generic type at the end applies.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    return QStringLiteral("application/octet-stream");
}

QString fileBadge(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "photo.jpeg" gives "JPEG", "page.xhtml" gives "XHTM"; a name without a dot, or ending in
    // one, gives an empty badge.
    return dot < 0 ? QString() : fileName.mid(dot + 1).left(4).toUpper();
}

QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    // The largest unit, so 1 GiB reads "1024.0 MB". Plain %1, unlike %L1, ignores the locale's
    // decimal sign.
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace corvane::messaging
