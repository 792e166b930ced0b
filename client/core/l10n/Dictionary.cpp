/*
 * Loads two JSON text tables and looks keys up in them, with Turkish standing behind the language
 * asked for. builtIn() reads both resources through parseTable() on its first call. A table that
 * fails to load is logged and stays empty, so its lookups fall through to Turkish or end as
 * nullptr.
 */
#include "l10n/Dictionary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcL10n, "corvane.l10n")

namespace corvane::l10n {

namespace {

Table loadResource(const QString &path)
{
    QFile file(path);
    Table table;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcL10n) << "dictionary missing from resources:" << path;
        return table;
    }
    QString error;
    if (!Dictionary::parseTable(file.readAll(), table, &error))
        qCWarning(lcL10n) << "dictionary unreadable:" << path << error;
    return table;
}

} // namespace

Dictionary::Dictionary(Table en, Table tr)
    : m_en(std::move(en))
    , m_tr(std::move(tr))
{}

const Dictionary &Dictionary::builtIn()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait until both files are read.
    static const Dictionary dictionary(loadResource(QStringLiteral(":/corvane/l10n/en.json")),
                                       loadResource(QStringLiteral(":/corvane/l10n/tr.json")));
    return dictionary;
}

bool Dictionary::parseTable(const QByteArray &json, Table &out, QString *error)
{
    out.clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        // Broken syntax leaves a null document and reports the parser's own text; valid JSON such
        // as [1] reports the fixed text.
        if (error)
            *error = doc.isNull() ? parseError.errorString() : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject object = doc.object();
    // Filled apart from `out`, so a bad value halfway through returns with `out` still empty.
    Table table;
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            if (error)
                *error = QStringLiteral("value of %1 is not text").arg(it.key());
            return false;
        }
        table.insert(it.key(), it.value().toString());
    }
    out = std::move(table);
    return true;
}

const Table &Dictionary::table(const QString &locale) const
{
    // The match is exact: a locale other than "en" gets the Turkish table.
    return locale == QLatin1String("en") ? m_en : m_tr;
}

// The pointer refers to a text inside this dictionary's table, so it must not outlive the
// dictionary. An empty text still counts as found.
const QString *Dictionary::find(const QString &locale, const QString &key) const
{
    const Table &primary = table(locale);
    if (auto it = primary.constFind(key); it != primary.constEnd())
        return &it.value();
    if (auto it = m_tr.constFind(key); it != m_tr.constEnd())
        return &it.value();
    return nullptr;
}

} // namespace corvane::l10n
