#pragma once

#include "shell/app/HostChannel.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace corvane::test {

// A desktop host that records every command and answers from a table: a command without a
// scripted answer succeeds with null.
class RecordingHost final : public shell::HostChannel
{
public:
    struct Call
    {
        QString command;
        QJsonObject args;
    };

    QFuture<shell::HostAnswer> invoke(const QString &command, const QJsonObject &args) override
    {
        calls.append({command, args});
        return QtFuture::makeReadyFuture(answers.value(command, shell::HostAnswer{}));
    }

    QList<Call> callsOf(const QString &command) const
    {
        QList<Call> found;
        for (const Call &call : calls) {
            if (call.command == command)
                found.append(call);
        }
        return found;
    }

    void emitEvent(const QString &name, const QJsonValue &payload)
    {
        emit hostEvent(name, payload);
    }

    QList<Call> calls;
    QHash<QString, shell::HostAnswer> answers;
};

} // namespace corvane::test
