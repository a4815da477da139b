/*
 * Reads and writes an operator's rights as rows of the menu table, keyed by czyid and menuname and
 * limited to the names RightsLists::names() returns. load maps each stored name back to the lists'
 * spelling. save rewrites every listed name inside one transaction, which BusyRetry runs again
 * while the database is busy. follow and dropAll are single statements that run inside a
 * transaction the caller already holds. Each method goes through the local run helper, so a
 * failure always reaches the caller as false plus the driver's text in *error.
 */
#include "OperatorRights.h"

#include "DbError.h"
#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Dialect.h"
#include "RightsLists.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

// Executes the cached statement with the given parameters. On failure it copies the driver's error
// text into *error, which is written without a null check, so every caller must pass a string.
bool run(CachedStatement &q, const QVariantList &params, QString *error)
{
    if (q.exec(params))
        return true;
    *error = errorText(q.query().lastError());
    return false;
}

} // namespace

OperatorRights::OperatorRights(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<QSet<QString>> OperatorRights::load(const QString &operatorId, QString *error) const
{
    CachedStatement st(m_db, QStringLiteral("SELECT menuname FROM menu WHERE czyid = ?"), true);
    if (!run(st, {operatorId}, error))
        return std::nullopt;
    QSqlQuery &q = st.query();
    // Names match as the database compares them: without regard to case or
    // trailing blanks.
    QSet<QString> out;
    const QStringList names = RightsLists::names();
    // A stored name that, once trimmed, matches no listed name adds nothing. For example, a row
    // holding "销售订单  " is trimmed to "销售订单", matches that list entry and is inserted in the list's
    // own spelling.
    while (q.next()) {
        const QString stored = q.value(0).toString();
        QString trimmed = stored;
        // Only space characters are chopped, and only at the end; leading blanks or other
        // whitespace stay and make the comparison fail.
        while (trimmed.endsWith(QLatin1Char(' ')))
            trimmed.chop(1);
        for (const QString &n : names)
            if (n.compare(trimmed, Qt::CaseInsensitive) == 0)
                out.insert(n);
    }
    return out;
}

bool OperatorRights::save(const QString &operatorId, const QString &operatorName, const QSet<QString> &granted,
                          QString *error) const
{
    // One transaction, run again while another workstation keeps the database busy.
    const DbErrorKind last = BusyRetry::run([&] {
        Transaction tx(m_db);
        if (!tx.begun()) {
            *error = tx.error();
            return tx.beginFailureKind();
        }
        // Both statements are built inside the lambda, so each retry prepares them again against
        // the new transaction.
        CachedStatement drop(m_db, QStringLiteral("DELETE FROM menu WHERE czyid = ? AND menuname = ?"));
        CachedStatement grant(m_db, QStringLiteral("INSERT INTO menu (czyid, menuname, czyname) VALUES (?, ?, ?)"));
        for (const QString &name : RightsLists::names()) {
            // The delete runs for every listed name, granted or not, so a name stored twice ends
            // as a single row. The insert then adds it back only when granted.
            if (!run(drop, {operatorId, name}, error))
                return classifyError(drop.query().lastError(), Dialect::of(m_db).backend());
            if (granted.contains(name) && !run(grant, {operatorId, name, operatorName}, error))
                return classifyError(grant.query().lastError(), Dialect::of(m_db).backend());
        }
        if (!tx.commit()) {
            *error = tx.error();
            return tx.errorKind();
        }
        return DbErrorKind::None;
    });
    // Only when the retries ran out on Busy is the driver's text replaced by the retry message.
    // Other failures keep the text set inside the lambda.
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return last == DbErrorKind::None;
}

// Moves every row of oldId, including rows of unlisted names, to the new id and name. An operator
// with no rows changes nothing and still succeeds.
bool OperatorRights::follow(const QString &oldId, const QString &newId, const QString &newName, QString *error) const
{
    CachedStatement q(m_db, QStringLiteral("UPDATE menu SET czyid = ?, czyname = ? WHERE czyid = ?"));
    return run(q, {newId, newName, oldId}, error);
}

// Deletes all of the operator's rows, not only the listed names.
bool OperatorRights::dropAll(const QString &operatorId, QString *error) const
{
    CachedStatement q(m_db, QStringLiteral("DELETE FROM menu WHERE czyid = ?"));
    return run(q, {operatorId}, error);
}

} // namespace tevaro
