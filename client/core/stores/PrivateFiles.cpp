/*
 * Keeps folders at owner-only read, write and search, and files at owner-only read and write, for
 * single paths and for whole existing trees. The tree walk applies one helper to the root and then
 * to the entries below it, and answers false if one of them could not be changed.
 */
#include "stores/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvane::files {

namespace {

constexpr QFileDevice::Permissions folderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool restrict(const QFileInfo &entry)
{
    // A link could point anywhere; only what the program made itself is changed.
    if (entry.isSymLink())
        return true;
    return QFile::setPermissions(entry.filePath(), entry.isDir() ? folderMode : fileMode);
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, folderMode);
}

bool makePrivateFile(const QString &path)
{
    QFile file(path);
    // NewOnly makes the open fail if another process creates the file after the exists() check.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, fileMode))
        return false;
    return file.setPermissions(fileMode);
}

bool makeTreePrivate(const QString &path)
{
    const QFileInfo root(path);
    if (!root.exists())
        return true;
    bool all = restrict(root);
    if (!root.isDir() || root.isSymLink())
        return all;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        // restrict() stands first so that one failed entry does not stop the later ones from being
        // changed.
        all = restrict(entries.fileInfo()) && all;
    }
    return all;
}

} // namespace corvane::files
