#include "host/bridge/BridgeRefusals.h"

namespace corvane::host::refusals {

namespace {

QString typeName(ArgumentType type)
{
    switch (type) {
    case ArgumentType::String:
        return QStringLiteral("metin");
    case ArgumentType::Boolean:
        return QStringLiteral("mantıksal değer");
    case ArgumentType::Number:
        return QStringLiteral("sayı");
    case ArgumentType::Object:
        return QStringLiteral("nesne");
    case ArgumentType::StringMap:
        return QStringLiteral("metin değerli nesne");
    case ArgumentType::Bytes:
        return QStringLiteral("0 ile 255 arası tam sayılardan oluşan dizi");
    }
    return {};
}

} // namespace

QString unknownCommand(const QString &command)
{
    return QStringLiteral("\"%1\" adında bir komut yok.").arg(command);
}

QString notPermitted(const QString &command)
{
    return QStringLiteral("\"%1\" komutunu çağırma izni yok.").arg(command);
}

QString missingArgument(const QString &command, const QString &key)
{
    return QStringLiteral("\"%1\" komutunun \"%2\" bağımsız değişkeni eksik.").arg(command, key);
}

QString wrongArgumentType(const QString &command, const QString &key, ArgumentType expected)
{
    return QStringLiteral("\"%1\" komutunun \"%2\" bağımsız değişkeni %3 olmalı.")
        .arg(command, key, typeName(expected));
}

} // namespace corvane::host::refusals
