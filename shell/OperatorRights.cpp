#include "OperatorRights.h"

#include "BusyRetry.h"
#include "Connections.h"
#include "Dialect.h"
#include "RightsLists.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

OperatorRights::OperatorRights(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<QSet<QString>> OperatorRights::load(const QString &operatorId, QString *error) const
{
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("SELECT menuname FROM menu WHERE czyid = ?"), {operatorId}, error))
        return std::nullopt;
    // Names match as the database compares them: without regard to case or
    // trailing blanks.
    QSet<QString> out;
    const QStringList names = RightsLists::names();
    while (q.next()) {
        const QString stored = q.value(0).toString();
        QString trimmed = stored;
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
            return DbErrorKind::Busy;
        }
        QSqlQuery q(m_db);
        for (const QString &name : RightsLists::names()) {
            const bool ok =
                run(q, QStringLiteral("DELETE FROM menu WHERE czyid = ? AND menuname = ?"), {operatorId, name}, error)
                && (!granted.contains(name)
                    || run(q, QStringLiteral("INSERT INTO menu (czyid, menuname, czyname) VALUES (?, ?, ?)"),
                           {operatorId, name, operatorName}, error));
            if (!ok)
                return classifyError(q.lastError(), Dialect::of(m_db).backend());
        }
        if (!tx.commit()) {
            *error = tx.error();
            return DbErrorKind::Other;
        }
        return DbErrorKind::None;
    });
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return last == DbErrorKind::None;
}

bool OperatorRights::follow(const QString &oldId, const QString &newId, const QString &newName, QString *error) const
{
    QSqlQuery q(m_db);
    return run(q, QStringLiteral("UPDATE menu SET czyid = ?, czyname = ? WHERE czyid = ?"), {newId, newName, oldId},
               error);
}

bool OperatorRights::dropAll(const QString &operatorId, QString *error) const
{
    QSqlQuery q(m_db);
    return run(q, QStringLiteral("DELETE FROM menu WHERE czyid = ?"), {operatorId}, error);
}

} // namespace tevaro
