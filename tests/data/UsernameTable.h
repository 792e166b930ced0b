#pragma once

// Reads usernames.tsv beside this file: the rows both sides of registration are tested with.

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace corvane::testdata {

struct UsernameCase
{
    QString row; // the line as written, for the test's row name
    QString username;
    QString verdict; // "ok", "required", "length" or "pattern"
};

inline QString decodeUsername(const QString &written)
{
    QString text = written;
    static const QRegularExpression repeat(QStringLiteral(R"(\{(\d+)\*(.)\})"));
    for (auto match = repeat.match(text); match.hasMatch(); match = repeat.match(text))
        text.replace(match.capturedStart(), match.capturedLength(),
                     QString(match.captured(1).toInt(), match.captured(2).at(0)));
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\' || i + 1 == text.size()) {
            result.append(text.at(i));
            continue;
        }
        const QChar kind = text.at(++i);
        if (kind == u't') {
            result.append(u'\t');
        } else if (kind == u's') {
            result.append(u' ');
        } else if (kind == u'x') {
            result.append(QChar(text.mid(i + 1, 2).toUShort(nullptr, 16)));
            i += 2;
        } else {
            result.append(kind);
        }
    }
    return result;
}

// Empty when the file cannot be read, which the caller turns into a failure.
inline QList<UsernameCase> readUsernameTable(const QString &sourceDir)
{
    QFile file(sourceDir + QStringLiteral("/tests/data/usernames.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<UsernameCase> cases;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.lastIndexOf(u'\t');
        if (tab < 0)
            continue;
        cases.append({line, decodeUsername(line.left(tab)), line.mid(tab + 1)});
    }
    return cases;
}

} // namespace corvane::testdata
