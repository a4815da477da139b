/*
 * Reads and writes the three till settings tables through one database handle. A failed read
 * returns an empty optional and fills *error. Every write goes through replaceRows, which deletes
 * all rows of a table and inserts the new values in one transaction. That transaction runs again
 * while the database reports busy.
 */
#include "TillSettings.h"

#include "DbError.h"
#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

TillSettings::TillSettings(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<bool> TillSettings::hasSalesPassword(QString *error) const
{
    QSqlQuery q(m_db);
    // Counts only non-null passwords: no rows, or rows whose passw is null, give false.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM qx001 WHERE passw IS NOT NULL"))) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    return q.next() && q.value(0).toInt() > 0;
}

bool TillSettings::setSalesPassword(const QString &password, QString *error)
{
    return replaceRows(QStringLiteral("qx001"), QStringLiteral("passw"), {password}, error);
}

std::optional<QStringList> TillSettings::footer(QString *error) const
{
    QSqlQuery q(m_db);
    // The table has no key: lines come back in the order they were stored,
    // the order the tills print them in.
    if (!q.exec(QStringLiteral("SELECT text FROM posprntx ORDER BY ") + Dialect::of(m_db).storedOrder())) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool TillSettings::setFooter(const QStringList &lines, QString *error)
{
    return replaceRows(QStringLiteral("posprntx"), QStringLiteral("text"), lines, error);
}

std::optional<QString> TillSettings::warehouse(QString *error) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT code FROM POSCK ORDER BY code"))) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    // With several rows the lowest code is returned; with no rows the result is an empty text, not
    // an error.
    return q.next() ? q.value(0).toString() : QString();
}

bool TillSettings::setWarehouse(const QString &code, QString *error)
{
    return replaceRows(QStringLiteral("POSCK"), QStringLiteral("code"), {code}, error);
}

bool TillSettings::replaceRows(const QString &table, const QString &column, const QStringList &values, QString *error)
{
    // One transaction, run again while another workstation keeps the database busy.
    const DbErrorKind last = BusyRetry::run([&] {
        // Each attempt opens its own transaction, so a retried run starts over.
        Transaction tx(m_db);
        if (!tx.begun()) {
            *error = tx.error();
            return tx.beginFailureKind();
        }
        auto failed = [&](const QSqlQuery &q) {
            *error = errorText(q.lastError());
            // The kind returned here tells BusyRetry whether the failure was busy and worth
            // another attempt.
            return classifyError(q.lastError(), Dialect::of(m_db).backend());
        };
        QSqlQuery clear(m_db);
        // Clearing first keeps the one-row tables at one row and gives the footer exactly the new
        // order; an empty values list leaves the table empty.
        if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(table)))
            return failed(clear);
        // One statement, executed once per value in list order; three footer lines make three
        // inserts.
        CachedStatement insert(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
        for (const QString &v : values)
            if (!insert.exec({v}))
                return failed(insert.query());
        if (!tx.commit()) {
            *error = tx.error();
            return tx.errorKind();
        }
        return DbErrorKind::None;
    });
    // Once retrying ends on busy, the retry message replaces the last driver error.
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return last == DbErrorKind::None;
}

} // namespace tevaro
