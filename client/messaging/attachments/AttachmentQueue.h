#pragma once

#include "messaging/attachments/AttachmentRules.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>

namespace corvane::messaging {

// One file waiting under the composer for the next send.
struct QueuedAttachment
{
    QString id;
    QString name;
    qint64 size = 0;
    QString mediaType;  // may be empty
    QString localPath;  // a chosen or dropped file
    QByteArray bytes;   // a pasted picture, which has no file behind it
    bool image = false; // its media type starts with "image/"
    QImage thumbnail;   // images, once decoded at the size shown
    QString objectKey;  // once uploaded; kept across failed sends
    QString publicUrl;
    QString status = QStringLiteral("pending"); // "uploading", "uploaded", "error"
    double sentFraction = 0;                    // of the upload's bytes, while uploading
    QString error;
};

// The files of the next message, five at most. Pictures get a thumbnail decoded on a worker
// thread at the size the strip shows, so a large picture costs no more than its thumbnail
// while it waits; its bytes are read only when it is uploaded.
class AttachmentQueue : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool canAddMore READ canAddMore NOTIFY countChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)

public:
    enum Role
    {
        EntryIdRole = Qt::UserRole + 1,
        NameRole,
        SizeTextRole,
        StatusTextRole, // the size, and what the upload is doing or why it failed
        FailedRole,
        ImageRole,
        ThumbnailRole,
        BadgeRole,    // the extension a file symbol shows
        ProgressRole, // the part of an upload sent, 0 to 1; -1 while not uploading
    };

    // The edge, in pixels, that thumbnails are decoded to fit.
    static constexpr int kThumbnailEdge = 128;

    using Rejected = std::function<void(int count)>;

    explicit AttachmentQueue(Rejected rejected, std::function<QString(const QString &)> text,
                             QObject *parent = nullptr);
    ~AttachmentQueue() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    bool canAddMore() const { return m_entries.size() < kMaxQueuedAttachments; }
    bool hasAttachments() const { return !m_entries.isEmpty(); }
    // While a send runs nothing is added or removed.
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    const QList<QueuedAttachment> &entries() const { return m_entries; }

    // Files chosen in the file dialog or dropped on the channel.
    Q_INVOKABLE void addUrls(const QList<QUrl> &urls);
    // A picture from the clipboard; answers whether there was one.
    Q_INVOKABLE bool pasteImage();
    void addPicture(const QImage &picture);
    Q_INVOKABLE void remove(const QString &id);
    void clear();

    void markUploading(const QString &id);
    void markProgress(const QString &id, qint64 sentBytes, qint64 totalBytes);
    void markUploaded(const QString &id, const QString &objectKey, const QString &publicUrl);
    void markFailed(const QString &id, const QString &error);
    // The whole file, read on a worker thread.
    QFuture<QByteArray> readBytes(const QString &id) const;

signals:
    void countChanged();
    void lockedChanged();

private:
    void append(QList<QueuedAttachment> entries);
    void decodeThumbnail(const QueuedAttachment &entry);
    void changed(const QString &id, const QList<int> &roles,
                 const std::function<void(QueuedAttachment &)> &change);
    qsizetype rowOf(const QString &id) const;

    Rejected m_rejected;
    std::function<QString(const QString &)> m_text;
    QList<QueuedAttachment> m_entries;
    bool m_locked = false;
};

} // namespace corvane::messaging
