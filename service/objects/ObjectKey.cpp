/*
 * Makes object keys and checks them against anchored patterns, each built once on first use. The
 * three patterns repeat the same pieces, so a change to one form has to be made in the key pattern
 * as well, or generated keys would fail isValidObjectKey.
 */
#include "service/objects/ObjectKey.h"

#include <QRegularExpression>

#include <sodium.h>

namespace corvane::service::objects {

namespace {

const QRegularExpression &keyPattern()
{
    // Unlike "$", "\z" does not match before a final line break, so a key ending in one is
    // refused.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[a-z][a-z0-9-]{0,31}/[0-9a-f]{32}(\\.[a-z0-9]{1,10})?\\z"));
    return pattern;
}

const QRegularExpression &kindPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z][a-z0-9-]{0,31}\\z"));
    return pattern;
}

const QRegularExpression &extensionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9]{1,10}\\z"));
    return pattern;
}

} // namespace

bool isValidObjectKind(const QString &kind)
{
    return kindPattern().match(kind).hasMatch();
}

bool isValidObjectKey(const QString &key)
{
    return keyPattern().match(key).hasMatch();
}

std::optional<QString> generateObjectKey(const QString &kind, const QString &fileName)
{
    if (!isValidObjectKind(kind))
        return std::nullopt;
    if (sodium_init() < 0)
        return std::nullopt;
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    QString key = kind + QLatin1Char('/') +
                  QString::fromLatin1(
                      QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
    // "Photo.JPG" adds ".jpg" and "a.tar.gz" adds ".gz", while "notes." adds nothing.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = fileName.sliced(dot + 1).toLower();
        if (extensionPattern().match(extension).hasMatch())
            key += QLatin1Char('.') + extension;
    }
    return key;
}

} // namespace corvane::service::objects
