#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

namespace corvane::shell {

// A host command's answer: a JSON value, or the host's one-sentence refusal.
struct HostAnswer
{
    QJsonValue value;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The interface's view of the desktop host: its named commands and its events. The application
// passes the command bridge; a run without the desktop shell passes none, and tests pass a
// recording double.
class HostChannel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Answers on the GUI thread; a refused or failing command answers its sentence.
    virtual QFuture<HostAnswer> invoke(const QString &command, const QJsonObject &args) = 0;

signals:
    // Host events ("corvane://tray-action", "deep-link://new-url", "window://focus", ...) in
    // the order the host emitted them.
    void hostEvent(const QString &name, const QJsonValue &payload);
};

} // namespace corvane::shell
