#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::service::objects {

struct StoredObject
{
    QByteArray bytes;
    QString contentType;
};

// Where uploaded objects live: a folder on disk, or memory for tests. Every operation
// refuses a key that is not of the generated form.
class ObjectStorage
{
public:
    virtual ~ObjectStorage() = default;

    static std::unique_ptr<ObjectStorage> inMemory();
    // Objects under `folder`, which is created when missing.
    static std::unique_ptr<ObjectStorage> inFolder(const QString &folder);

    // Whether uploads can be stored now (the folder exists and can be written).
    virtual bool isReady() const = 0;
    virtual bool put(const QString &key, const QByteArray &bytes, const QString &contentType) = 0;
    virtual std::optional<StoredObject> get(const QString &key) const = 0;
    virtual bool exists(const QString &key) const = 0;
    virtual bool remove(const QString &key) = 0;
};

} // namespace corvane::service::objects
