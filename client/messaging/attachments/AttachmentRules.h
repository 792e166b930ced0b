#pragma once

#include <QList>
#include <QString>

namespace corvane::messaging {

inline constexpr int kMaxQueuedAttachments = 5;
inline constexpr qint64 kMaxAttachmentBytes = 25 * 1024 * 1024;

// A file offered to the queue, before it is taken.
struct OfferedFile
{
    QString name;
    qint64 size = 0;
};

// Which of a batch the queue takes (their positions in the batch) and how many it turns away:
// a blank name, an empty file, one over 25 MiB, or one past the queue's free places.
struct FileBatch
{
    QList<qsizetype> accepted;
    int rejected = 0;
};
FileBatch acceptFiles(const QList<OfferedFile> &offered, qsizetype queued);

// The media type announced for an upload: the file's own, else a guess from its extension.
QString uploadContentType(const QString &fileName, const QString &mediaType);

// What a file symbol shows for a file: its extension in capitals, four letters at most.
QString fileBadge(const QString &fileName);

// "1023 B", "1.5 KB", "25.0 MB": always a "." before the one decimal.
QString formatFileSize(qint64 bytes);

} // namespace corvane::messaging
