/*
 * Builds the bridge's refusal sentences from dictionary texts. Each public function gives
 * l10n::translate a fixed key and a map with the names to fill in. The language comes from the
 * caller on every call and nothing is kept here, so a sentence follows the language in force when
 * the refusal is made.
 */
#include "host/bridge/BridgeRefusals.h"

#include "l10n/Translate.h"

namespace corvane::host::refusals {

namespace {

// Gives a dictionary key, not wording to show, so the caller still has to translate it.
const char *typeKey(ArgumentType type)
{
    switch (type) {
    case ArgumentType::String:
        return "hostBridge.type.string";
    case ArgumentType::Boolean:
        return "hostBridge.type.boolean";
    case ArgumentType::Number:
        return "hostBridge.type.number";
    case ArgumentType::Object:
        return "hostBridge.type.object";
    case ArgumentType::StringMap:
        return "hostBridge.type.stringMap";
    case ArgumentType::Bytes:
        return "hostBridge.type.bytes";
    }
    // Reached only by a value outside the enumeration, which is then described as an object.
    return "hostBridge.type.object";
}

} // namespace

QString unknownCommand(const QString &language, const QString &command)
{
    return l10n::translate(language, QStringLiteral("hostBridge.unknownCommand"),
                           {{QStringLiteral("command"), command}});
}

QString notPermitted(const QString &language, const QString &command)
{
    return l10n::translate(language, QStringLiteral("hostBridge.notPermitted"),
                           {{QStringLiteral("command"), command}});
}

QString missingArgument(const QString &language, const QString &command, const QString &key)
{
    return l10n::translate(language, QStringLiteral("hostBridge.missingArgument"),
                           {{QStringLiteral("command"), command}, {QStringLiteral("key"), key}});
}

QString wrongArgumentType(const QString &language, const QString &command, const QString &key,
                          ArgumentType expected)
{
    // Two lookups are needed: the inner one puts the expected type into words, and the outer one
    // places those words in the sentence, both in the same language.
    return l10n::translate(
        language, QStringLiteral("hostBridge.wrongArgumentType"),
        {{QStringLiteral("command"), command},
         {QStringLiteral("key"), key},
         {QStringLiteral("type"), l10n::translate(language, QLatin1String(typeKey(expected)))}});
}

} // namespace corvane::host::refusals
