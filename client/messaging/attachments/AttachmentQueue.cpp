/*
 * Keeps the files of the next send as a flat list model. Chosen files and pasted pictures pass
 * acceptFiles(), get an id in append() and, if they are images, a thumbnail decoded on a worker
 * thread. An upload takes its bytes from readBytes() and reports back through the mark methods,
 * which alter the entry through changed(). Results that arrive later find their entry by id,
 * because rows shift and entries can go in the meantime. While locked, addUrls(), addPicture() and
 * remove() do nothing, but clear() and the mark methods still work.
 */
#include "messaging/attachments/AttachmentQueue.h"

#include "async/Async.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>

namespace corvane::messaging {

namespace {

// Decodes only as many pixels as the thumbnail shows where the format allows it (JPEG scales
// while decoding); the full picture never stays in memory.
QImage thumbnailOf(const QString &path, const QByteArray &bytes, int edge)
{
    // Declared before the reader so that it is destroyed after it: the reader keeps a pointer to
    // this device.
    QBuffer buffer;
    QImageReader reader;
    if (path.isEmpty()) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(path);
    }
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // A 4000 x 3000 picture with an edge of 128 is read at 128 x 96; a smaller one is not
    // enlarged. The size is taken before the orientation is applied, but the box is square, so a
    // picture turned by 90 degrees still fits.
    if (full.isValid() && (full.width() > edge || full.height() > edge))
        reader.setScaledSize(full.scaled(edge, edge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Catches formats that give no size before decoding, where no scaled size could be set above.
    if (!image.isNull() && (image.width() > edge || image.height() > edge))
        image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// `rejected` may be empty and is checked before it is called; `text` is called unchecked and must
// be set.
AttachmentQueue::AttachmentQueue(Rejected rejected, std::function<QString(const QString &)> text,
                                 QObject *parent)
    : QAbstractListModel(parent)
    , m_rejected(std::move(rejected))
    , m_text(std::move(text))
{}

AttachmentQueue::~AttachmentQueue() = default;

int AttachmentQueue::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent must answer 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QHash<int, QByteArray> AttachmentQueue::roleNames() const
{
    return {{EntryIdRole, "entryId"},       {NameRole, "name"},     {SizeTextRole, "sizeText"},
            {StatusTextRole, "statusText"}, {FailedRole, "failed"}, {ImageRole, "image"},
            {ThumbnailRole, "thumbnail"},   {BadgeRole, "badge"},   {ProgressRole, "progress"}};
}

QVariant AttachmentQueue::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QueuedAttachment &entry = m_entries.at(index.row());
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case Qt::DisplayRole:
    case NameRole:
        return entry.name;
    case SizeTextRole:
        return formatFileSize(entry.size);
    // A pending entry shows its size alone; the other states add a dash and a translated text, or
    // the stored error.
    case StatusTextRole: {
        const QString size = formatFileSize(entry.size);
        if (entry.status == QLatin1String("uploading"))
            return size + QStringLiteral(" - ") +
                   m_text(QStringLiteral("chat.attachment.uploading"));
        if (entry.status == QLatin1String("uploaded"))
            return size + QStringLiteral(" - ") + m_text(QStringLiteral("chat.attachment.ready"));
        if (entry.status == QLatin1String("error"))
            return size + QStringLiteral(" - ") + entry.error;
        return size;
    }
    case FailedRole:
        return entry.status == QLatin1String("error");
    case ProgressRole:
        return entry.status == QLatin1String("uploading") ? entry.sentFraction : -1.0;
    case ImageRole:
        return entry.image;
    case ThumbnailRole:
        return entry.thumbnail;
    case BadgeRole:
        return fileBadge(entry.name);
    default:
        return {};
    }
}

void AttachmentQueue::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}

void AttachmentQueue::addUrls(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || m_locked)
        return;
    QMimeDatabase types;
    QList<OfferedFile> offered;
    QList<QueuedAttachment> candidates;
    for (const QUrl &url : urls) {
        const QFileInfo info(url.toLocalFile());
        QueuedAttachment entry;
        // A folder, a missing file or a URL that isn't local gets an empty name. acceptFiles()
        // turns blank names away, so these count as rejected instead of vanishing silently.
        entry.name = url.isLocalFile() && info.isFile() ? info.fileName() : QString();
        entry.size = entry.name.isEmpty() ? 0 : info.size();
        entry.localPath = info.absoluteFilePath();
        if (!entry.name.isEmpty()) {
            // Matches by file name only, so no file content is read on the interface thread. The
            // default type says nothing about the file and is stored as empty, the case in which
            // uploadContentType() goes by the extension.
            const QMimeType type = types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
            entry.mediaType = type.isDefault() ? QString() : type.name();
        }
        entry.image = entry.mediaType.startsWith(QLatin1String("image/"));
        // Both lists grow together, also for files that will be refused, because the accepted
        // positions below index into `candidates`.
        offered.append({entry.name, entry.size});
        candidates.append(entry);
    }
    // With three files queued and four good ones offered, the first two are taken and m_rejected
    // is called once, with 2.
    const FileBatch batch = acceptFiles(offered, m_entries.size());
    QList<QueuedAttachment> accepted;
    for (const qsizetype i : batch.accepted)
        accepted.append(candidates.at(i));
    append(accepted);
    if (batch.rejected > 0 && m_rejected)
        m_rejected(batch.rejected);
}

bool AttachmentQueue::pasteImage()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage())
        return false;
    // The answer is true even when the lock or a null image keeps the picture out: it tells what
    // the clipboard held, not what was queued.
    addPicture(qvariant_cast<QImage>(mime->imageData()));
    return true;
}

void AttachmentQueue::addPicture(const QImage &picture)
{
    if (picture.isNull() || m_locked)
        return;
    // A picture has no file: it goes up as PNG, encoded off the interface thread.
    const QString name = m_text(QStringLiteral("attachments.pasted")) + QStringLiteral(".png");
    async::whenFinished(
        QtConcurrent::run([picture] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            return bytes;
        }),
        this, [this, name](std::optional<QByteArray> bytes) {
            if (!bytes)
                return;
            QueuedAttachment entry;
            entry.name = name;
            entry.size = bytes->size();
            entry.mediaType = QStringLiteral("image/png");
            entry.image = true;
            entry.bytes = *bytes;
            // Checked only now because the size is known after encoding and the queue may have
            // filled meanwhile. An encoding that wrote nothing has size 0 and is turned away here
            // too.
            const FileBatch batch = acceptFiles({{entry.name, entry.size}}, m_entries.size());
            if (batch.accepted.isEmpty()) {
                if (m_rejected)
                    m_rejected(1);
                return;
            }
            append({entry});
        });
}

// Checks no limits itself: both callers pass only what acceptFiles() took. The ids are set on the
// parameter's own copies before these join m_entries, so the loop at the end sees the same ids.
void AttachmentQueue::append(QList<QueuedAttachment> entries)
{
    if (entries.isEmpty())
        return;
    for (QueuedAttachment &entry : entries)
        entry.id = newId();
    const int first = int(m_entries.size());
    // The last row is inclusive: three new entries after two queued ones are rows 2 to 4.
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    m_entries += entries;
    endInsertRows();
    emit countChanged();
    // Started once the rows exist, since a finished thumbnail looks for its entry by id.
    for (const QueuedAttachment &entry : entries) {
        if (entry.image)
            decodeThumbnail(entry);
    }
}

void AttachmentQueue::decodeThumbnail(const QueuedAttachment &entry)
{
    // An empty path tells thumbnailOf() to read from the bytes, as a pasted picture needs.
    const QString path = entry.bytes.isEmpty() ? entry.localPath : QString();
    async::whenFinished(QtConcurrent::run(thumbnailOf, path, entry.bytes, int(kThumbnailEdge)),
                        this, [this, id = entry.id](std::optional<QImage> image) {
                            // A failed decode leaves the thumbnail null, and an entry removed
                            // meanwhile is skipped by changed(). The reference capture holds
                            // because changed() runs the function before it returns.
                            if (image && !image->isNull())
                                changed(id, {ThumbnailRole},
                                        [&](QueuedAttachment &e) { e.thumbnail = *image; });
                        });
}

void AttachmentQueue::remove(const QString &id)
{
    const qsizetype row = rowOf(id);
    if (row < 0 || m_locked)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_entries.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

// Ignores the lock, unlike remove(). Workers still running for these entries find no row later and
// their results are dropped.
void AttachmentQueue::clear()
{
    if (m_entries.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_entries.size()) - 1);
    m_entries.clear();
    endRemoveRows();
    emit countChanged();
}

void AttachmentQueue::markUploading(const QString &id)
{
    // Also serves a retry: the old error and fraction are wiped, so progress starts again from 0.
    // The roles named are those data() derives from the status.
    changed(id, {StatusTextRole, FailedRole, ProgressRole}, [](QueuedAttachment &e) {
        e.status = QStringLiteral("uploading");
        e.sentFraction = 0;
        e.error.clear();
    });
}

void AttachmentQueue::markProgress(const QString &id, qint64 sentBytes, qint64 totalBytes)
{
    // Without a total there is no fraction to work out, and a zero would be divided by.
    if (totalBytes <= 0)
        return;
    const double fraction = std::clamp(double(sentBytes) / double(totalBytes), 0.0, 1.0);
    changed(id, {ProgressRole}, [fraction](QueuedAttachment &e) {
        // 512 of 2048 bytes gives 0.25; a later report of a smaller share doesn't move the value
        // back. Reports that arrive after the upload ended or failed are ignored.
        if (e.status == QLatin1String("uploading"))
            e.sentFraction = std::max(e.sentFraction, fraction);
    });
}

void AttachmentQueue::markUploaded(const QString &id, const QString &objectKey,
                                   const QString &publicUrl)
{
    changed(id, {StatusTextRole, FailedRole, ProgressRole}, [&](QueuedAttachment &e) {
        e.status = QStringLiteral("uploaded");
        e.objectKey = objectKey;
        e.publicUrl = publicUrl;
    });
}

void AttachmentQueue::markFailed(const QString &id, const QString &error)
{
    changed(id, {StatusTextRole, FailedRole, ProgressRole}, [&](QueuedAttachment &e) {
        e.status = QStringLiteral("error");
        e.error = error;
    });
}

// An unknown id and a file that can't be opened both give an empty array, so a caller must treat
// empty as a failure. Pasted bytes are ready at once.
QFuture<QByteArray> AttachmentQueue::readBytes(const QString &id) const
{
    const qsizetype row = rowOf(id);
    if (row < 0)
        return QtFuture::makeReadyFuture(QByteArray());
    const QueuedAttachment &entry = m_entries.at(row);
    if (!entry.bytes.isEmpty())
        return QtFuture::makeReadyFuture(entry.bytes);
    // The path is copied into the task because the entry may be removed while the worker reads.
    return QtConcurrent::run([path = entry.localPath] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
}

void AttachmentQueue::changed(const QString &id, const QList<int> &roles,
                              const std::function<void(QueuedAttachment &)> &change)
{
    const qsizetype row = rowOf(id);
    if (row < 0)
        return;
    // `change` gets a reference into m_entries, so it must not add or remove entries.
    change(m_entries[row]);
    emit dataChanged(index(int(row)), index(int(row)), roles);
}

// A linear search is enough for a list that acceptFiles() keeps this short.
qsizetype AttachmentQueue::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace corvane::messaging
