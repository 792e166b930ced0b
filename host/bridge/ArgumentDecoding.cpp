/*
 * Stands between the JSON a command is called with and the types its handler works on.
 * checkArguments stops at the first declared argument that is absent or of the wrong shape. The
 * two readers run afterwards and convert without reporting errors, because matches has already
 * looked at every element they touch.
 */
#include "host/bridge/ArgumentDecoding.h"

#include "host/bridge/BridgeRefusals.h"

#include <QJsonArray>

namespace corvane::host {

namespace {

bool isByte(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit into an int
    // is undefined. The cast drops any fraction: 12.5 becomes 12 and fails the comparison, while
    // 255.0 passes.
    return number >= 0 && number <= 255 && number == static_cast<double>(static_cast<int>(number));
}

bool matches(const QJsonValue &value, ArgumentType type)
{
    switch (type) {
    case ArgumentType::String:
        return value.isString();
    case ArgumentType::Boolean:
        return value.isBool();
    case ArgumentType::Number:
        return value.isDouble();
    case ArgumentType::Object:
        return value.isObject();
    // An empty object passes, as an empty array does for Bytes, because the loop finds nothing to
    // reject.
    case ArgumentType::StringMap: {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return false;
        }
        return true;
    }
    case ArgumentType::Bytes: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (!isByte(element))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<QString> checkArguments(const CommandDescriptor &command, const QJsonObject &args,
                                      const QString &language)
{
    for (const ArgumentSchema &argument : command.arguments) {
        const auto found = args.constFind(argument.key);
        // A key that is present with JSON null is not missing; it is refused by the type check
        // below, as no ArgumentType accepts null.
        if (found == args.constEnd())
            return refusals::missingArgument(language, command.name, argument.key);
        if (!matches(found.value(), argument.type))
            return refusals::wrongArgumentType(language, command.name, argument.key, argument.type);
    }
    return std::nullopt;
}

QMap<QString, QString> stringMapArgument(const QJsonObject &args, const QString &key)
{
    QMap<QString, QString> map;
    const QJsonObject object = args.value(key).toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

QByteArray bytesArgument(const QJsonObject &args, const QString &key)
{
    const QJsonArray array = args.value(key).toArray();
    QByteArray bytes;
    bytes.reserve(array.size());
    // Values from 128 up may turn negative as char but keep their bits, so 255 is stored as 0xFF.
    for (const QJsonValue &element : array)
        bytes.append(static_cast<char>(element.toInt()));
    return bytes;
}

} // namespace corvane::host
