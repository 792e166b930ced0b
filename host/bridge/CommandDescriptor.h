#pragma once

#include "host/bridge/CommandOutcome.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace corvane::host {

// The JSON shape a command expects under one argument key. StringMap is an object whose values
// are all strings; Bytes is an array of integers 0 to 255.
enum class ArgumentType
{
    String,
    Boolean,
    Number,
    Object,
    StringMap,
    Bytes
};

// The schema of one argument of a command: the key it must have and the JSON type of its value.
struct ArgumentSchema
{
    QString key;
    ArgumentType type;
};

// One entry of the bridge's registry. A synchronous command answers before invoke() returns, on
// the thread that called it; an asynchronous one hands back a future that its body completes.
// Handlers only run once every argument has been checked against `arguments`.
struct CommandDescriptor
{
    using SyncHandler = std::function<CommandOutcome(const QJsonObject &args)>;
    using AsyncHandler = std::function<QFuture<CommandOutcome>(const QJsonObject &args)>;

    QString name;
    QList<ArgumentSchema> arguments;
    SyncHandler runNow;
    AsyncHandler start;

    bool isSynchronous() const { return static_cast<bool>(runNow); }

    static CommandDescriptor synchronous(QString name, QList<ArgumentSchema> arguments,
                                         SyncHandler handler)
    {
        return {std::move(name), std::move(arguments), std::move(handler), {}};
    }
    static CommandDescriptor asynchronous(QString name, QList<ArgumentSchema> arguments,
                                          AsyncHandler handler)
    {
        return {std::move(name), std::move(arguments), {}, std::move(handler)};
    }
};

} // namespace corvane::host
