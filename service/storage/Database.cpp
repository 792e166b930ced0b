/*
 * Opens one SQLite connection, brings its schema up to date and runs prepared statements for the
 * rest of the service. open() registers and configures the connection, then calls migrate(), which
 * goes through the same exec() and Transaction that outside callers use. The row readers are thin
 * layers over exec(), so a failed statement reaches each of them as an ApiError; open() turns that
 * into its returned text. Queries need an open() that succeeded first.
 */
#include "service/storage/Database.h"

#include "service/core/ApiError.h"
#include "service/storage/Migrations.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlError>

namespace corvane::service {

Q_LOGGING_CATEGORY(lcDb, "corvane.service.db")

Database::~Database()
{
    close();
}

QString Database::open(const QString &path)
{
    // Qt registers connections by name for the whole process, so each open takes a new number:
    // corvane-service-0, then corvane-service-1.
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("corvane-service-%1").arg(counter.fetchAndAddRelaxed(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path.isEmpty() ? QStringLiteral(":memory:") : path);
    if (!m_db.open())
        return QStringLiteral("cannot open the database %1: %2").arg(path, m_db.lastError().text());
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (!path.isEmpty()) {
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        return migrate();
    } catch (const ApiError &error) {
        return QStringLiteral("cannot prepare the database %1: %2").arg(path, error.message());
    }
}

void Database::close()
{
    if (m_connectionName.isEmpty())
        return;
    m_db.close();
    // removeDatabase() expects no handle to be left on the connection, so the member lets go
    // first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    // Rows are not cached for going back; callers can only step with next().
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qCWarning(lcDb) << "prepare failed:" << query.lastError().text();
        throw ApiError(500, QStringLiteral("common.unexpected"),
                       QStringLiteral("Storage failure."));
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qCWarning(lcDb) << "statement failed:" << query.lastError().text();
        throw ApiError(500, QStringLiteral("common.unexpected"),
                       QStringLiteral("Storage failure."));
    }
    return query;
}

std::optional<QSqlRecord> Database::one(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QList<QSqlRecord> Database::all(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    return rows;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

int Database::schemaVersion()
{
    // MAX over an empty table is NULL, so a new database counts as version 0.
    return scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")).toInt();
}

QString Database::migrate()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                        "applied_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)"));
    const auto &steps = schemaMigrations();
    const int current = schemaVersion();
    if (current > steps.size())
        return QStringLiteral("the data folder was written by a newer service (schema %1)")
            .arg(current);
    // At version 1 with two steps, only steps.at(1) runs, as version 2. A step and its version row
    // commit together, so a failure keeps the earlier steps and undoes this one.
    for (int version = current + 1; version <= steps.size(); ++version) {
        Transaction transaction(*this);
        for (const QString &statement : steps.at(version - 1))
            exec(statement);
        exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version});
        transaction.commit();
    }
    return {};
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    // Takes the write lock at once instead of at the first write. SQLite refuses a BEGIN inside a
    // transaction, so these do not nest.
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_done) {
        // An exception leaving a destructor would end the program, so a failed rollback is
        // swallowed.
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const ApiError &) {
        }
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    m_done = true;
}

} // namespace corvane::service
