/*
 * Reads and writes rows of the REPORT table through m_db with prepared statements that bind every
 * value. Template streams are turned into text by ReportHex::encode when written or appended, and
 * turned back by ReportHex::decode when read. On a failing statement each method stores the
 * driver's error text in m_error, which lastError returns, and gives nullopt or false. A success
 * leaves m_error as it was.
 */
#include "ReportStore.h"

#include "DbError.h"
#include "ReportHex.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

std::optional<QList<ReportStore::Row>> ReportStore::rows(const QString &type)
{
    QSqlQuery q(m_db);
    // With rplx fixed to one value by the WHERE clause, the rows come back in ascending id order.
    q.prepare(QStringLiteral("SELECT id, rplx, rpname FROM REPORT WHERE rplx = ? ORDER BY rplx DESC, id"));
    q.addBindValue(type);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return std::nullopt;
    }
    QList<Row> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

std::optional<QByteArray> ReportStore::stream(int id)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT rpdata FROM REPORT WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return std::nullopt;
    }
    // A missing id and a NULL rpdata both give an empty array rather than nullopt, so only a
    // failed statement reads as an error.
    if (!q.next() || q.value(0).isNull())
        return QByteArray();
    return ReportHex::decode(q.value(0).toByteArray());
}

bool ReportStore::write(int id, const QByteArray &stream)
{
    QSqlQuery q(m_db);
    // An id that matches no row updates nothing and still returns true; rename and remove behave
    // the same way.
    q.prepare(QStringLiteral("UPDATE REPORT SET rpdata = ? WHERE id = ?"));
    q.addBindValue(ReportHex::encode(stream));
    q.addBindValue(id);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return false;
    }
    return true;
}

std::optional<int> ReportStore::append(const QString &type, const QString &name, const QByteArray &stream)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO REPORT (rplx, rpname, rpdata) VALUES (?, ?, ?) RETURNING id"));
    q.addBindValue(type);
    q.addBindValue(name);
    q.addBindValue(ReportHex::encode(stream));
    // The new id is read from the single row that RETURNING yields, so a statement that returns no
    // row also counts as a failure.
    if (!q.exec() || !q.next()) {
        m_error = errorText(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toInt();
}

bool ReportStore::rename(int id, const QString &type, const QString &name)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE REPORT SET rplx = ?, rpname = ? WHERE id = ?"));
    q.addBindValue(type);
    q.addBindValue(name);
    q.addBindValue(id);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return false;
    }
    return true;
}

bool ReportStore::remove(int id)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM REPORT WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        m_error = errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace tevaro
