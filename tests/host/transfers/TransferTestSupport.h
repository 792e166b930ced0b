#pragma once

#include "host/transfers/SaveDialog.h"
#include "host/transfers/UrlOpener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>

namespace corvane::testing {

// Lets the event loop run until `future` finishes; false after the deadline.
template<typename T>
bool waitFor(const QFuture<T> &future, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    return future.isFinished();
}

// A save dialog that answers as the test says, without a window, and remembers what it was asked.
// The state is shared so a test can still reach it after handing the dialog to Transfers.
class ScriptedSaveDialog final : public host::SaveDialog
{
public:
    struct Script
    {
        host::SaveChoice answer = host::SaveChoice::cancelled();
        QList<host::SaveChoice> nextAnswers; // used first, one per question
        QStringList suggestedNames;
    };

    explicit ScriptedSaveDialog(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {}

    QFuture<host::SaveChoice> askSavePath(const QString &suggestedName) override
    {
        m_script->suggestedNames.append(suggestedName);
        if (!m_script->nextAnswers.isEmpty())
            return QtFuture::makeReadyFuture(m_script->nextAnswers.takeFirst());
        return QtFuture::makeReadyFuture(m_script->answer);
    }

private:
    std::shared_ptr<Script> m_script;
};

// Records the URLs it is asked to open and the thread that asked.
class RecordingUrlOpener final : public host::UrlOpener
{
public:
    struct Record
    {
        QMutex mutex;
        QStringList urls;
        QThread *thread = nullptr;
        bool succeed = true;
    };

    explicit RecordingUrlOpener(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {}

    bool open(const QString &url) override
    {
        QMutexLocker lock(&m_record->mutex);
        m_record->urls.append(url);
        m_record->thread = QThread::currentThread();
        return m_record->succeed;
    }

private:
    std::shared_ptr<Record> m_record;
};

// The names in a folder, hidden ones included (a temporary download file must not hide there).
inline QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Files this process holds open under `path`, as the kernel lists them. A download's temporary
// file may have no name in the folder at all (Linux O_TMPFILE), but it is open while it streams.
inline int openFilesUnder(const QString &path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QString prefix = QDir(path).canonicalPath() + u'/';
    for (const QFileInfo &fd :
         fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace corvane::testing
