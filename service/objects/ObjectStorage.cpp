/*
 * Keeps objects as bytes plus a content type, either in a hash or in files below a root folder;
 * the factory functions at the end choose which. Both kinds test the key's form in each operation
 * that takes one, the folder kind through pathOf, which maps a key to its file. A malformed key
 * therefore gives the same result as a missing object when reading or removing.
 */
#include "service/objects/ObjectStorage.h"

#include "service/objects/ObjectKey.h"
#include "service/objects/ObjectsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane::service::objects {

namespace {

QString typeSuffix()
{
    return QStringLiteral("~type");
}

class MemoryStorage final : public ObjectStorage
{
public:
    bool isReady() const override { return true; }
    bool put(const QString &key, const QByteArray &bytes, const QString &contentType) override
    {
        if (!isValidObjectKey(key))
            return false;
        m_objects.insert(key, {bytes, contentType});
        return true;
    }
    std::optional<StoredObject> get(const QString &key) const override
    {
        const auto found = m_objects.constFind(key);
        if (!isValidObjectKey(key) || found == m_objects.cend())
            return std::nullopt;
        return *found;
    }
    bool exists(const QString &key) const override
    {
        return isValidObjectKey(key) && m_objects.contains(key);
    }
    bool remove(const QString &key) override
    {
        return isValidObjectKey(key) && m_objects.remove(key) > 0;
    }

private:
    // Contents end with the instance. A put with a key already in use replaces the entry.
    QHash<QString, StoredObject> m_objects;
};

// Each object is a file named by its key; its content type sits beside it in a file with the
// suffix "~type". Keys cannot contain "~", so no key names another key's type file.
class FolderStorage final : public ObjectStorage
{
public:
    explicit FolderStorage(const QString &folder)
        : m_root(QDir(folder).absolutePath())
    {
        // A failure is only logged and construction goes on; isReady() then reports false.
        if (!QDir().mkpath(m_root))
            qCWarning(lcObjects) << "object folder could not be created:" << m_root;
    }

    bool isReady() const override
    {
        // Looked up afresh on each call, so a folder that vanishes or becomes read-only later is
        // noticed.
        const QFileInfo info(m_root);
        return info.isDir() && info.isWritable();
    }

    bool put(const QString &key, const QByteArray &bytes, const QString &contentType) override
    {
        const auto path = pathOf(key);
        if (!path)
            return false;
        // The kind before the key's slash becomes a subfolder of the root. mkpath() also succeeds
        // when the folder is already there.
        if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
            return false;
        // The type first: a file without its type is never served half-described.
        return write(*path + typeSuffix(), contentType.toUtf8()) && write(*path, bytes);
    }

    std::optional<StoredObject> get(const QString &key) const override
    {
        const auto path = pathOf(key);
        if (!path)
            return std::nullopt;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        StoredObject object{file.readAll(), {}};
        // A type file that cannot be opened leaves contentType empty and the object is still
        // returned; ObjectService::download then falls back to application/octet-stream.
        QFile type(*path + typeSuffix());
        if (type.open(QIODevice::ReadOnly))
            object.contentType = QString::fromUtf8(type.readAll());
        return object;
    }

    bool exists(const QString &key) const override
    {
        const auto path = pathOf(key);
        return path && QFileInfo(*path).isFile();
    }

    bool remove(const QString &key) override
    {
        const auto path = pathOf(key);
        if (!path)
            return false;
        // The result is ignored because an object may have no type file; the return value speaks
        // of the object's own file alone.
        QFile::remove(*path + typeSuffix());
        return QFile::remove(*path);
    }

private:
    std::optional<QString> pathOf(const QString &key) const
    {
        if (!isValidObjectKey(key))
            return std::nullopt;
        // The prefix tested below ends in a slash, so a root "/srv/obj" does not also accept
        // "/srv/obj2".
        const QString path = QDir::cleanPath(m_root + QLatin1Char('/') + key);
        // The key form already rules out escapes; this keeps it so should the form change.
        if (!path.startsWith(m_root + QLatin1Char('/')))
            return std::nullopt;
        return path;
    }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
        // leaves an earlier file at this path as it was. Object and type are two separate commits.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            qCWarning(lcObjects) << "object could not be written:" << file.errorString();
            return false;
        }
        return true;
    }

    // Absolute and free of "." and "..", which the prefix test in pathOf relies on. A later change
    // of the working directory does not move it.
    QString m_root;
};

} // namespace

std::unique_ptr<ObjectStorage> ObjectStorage::inMemory()
{
    return std::make_unique<MemoryStorage>();
}

// Returns a storage even when the folder could not be created, so callers have to ask isReady().
std::unique_ptr<ObjectStorage> ObjectStorage::inFolder(const QString &folder)
{
    return std::make_unique<FolderStorage>(folder);
}

} // namespace corvane::service::objects
