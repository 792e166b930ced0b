#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane::l10n {

// One language's table of keyed texts.
using Table = QHash<QString, QString>;

// The built-in English and Turkish tables, read once from the resources compiled into the
// library. Tests may build their own set to exercise the fallback rules.
class Dictionary
{
public:
    Dictionary() = default;
    Dictionary(Table en, Table tr);

    static const Dictionary &builtIn();

    // Parses a flat JSON object of key -> text. Returns false (and leaves `out` empty) on
    // anything else, so a damaged table shows keys rather than half a language.
    static bool parseTable(const QByteArray &json, Table &out, QString *error = nullptr);

    const Table &table(const QString &locale) const;
    // The text of `key` in `locale`, else in Turkish (the fallback language), else nullptr.
    const QString *find(const QString &locale, const QString &key) const;

private:
    Table m_en;
    Table m_tr;
};

} // namespace corvane::l10n
