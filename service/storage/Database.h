#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <optional>

namespace corvane::service {

// The service's SQLite database. Every statement is prepared with bound values: input never
// becomes SQL text. Failures throw ApiError 500 so a handler stops with nothing half-done
// (writes that belong together run inside a Transaction).
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // `path` empty: a private in-memory database. Answers an error text, empty on success.
    QString open(const QString &path);
    void close();

    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    std::optional<QSqlRecord> one(const QString &sql, const QVariantList &values = {});
    QList<QSqlRecord> all(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    int schemaVersion();

    QSqlDatabase &handle() { return m_db; }

private:
    QString migrate();
    QString m_connectionName;
    QSqlDatabase m_db;
};

class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace corvane::service
