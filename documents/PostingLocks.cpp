/*
 * Takes row locks on the documents an approval is about to check, and reads the amounts still open
 * on them. Both functions drop blank codes and case-insensitive duplicates, then bind each code to
 * its own placeholder in an IN list. lockDocuments selects with the dialect's lock suffix, ordered
 * by code. openAmounts fills a map keyed by the upper-cased code.
 */
#include "PostingLocks.h"

#include "CachedStatement.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

// Gives n placeholders separated by commas, e.g. 3 gives "?, ?, ?". The callers return early on an
// empty list, so an empty IN list is never built.
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1String(", "));
}

// Keeps the first spelling of each code in its original order, so "ab" and "AB" bind once.
QStringList distinct(const QStringList &codes)
{
    QStringList out;
    for (const QString &c : codes)
        if (!c.isEmpty() && !out.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

} // namespace

Status PostingLocks::lockDocuments(QSqlDatabase db, const QString &table, const QStringList &codes)
{
    const Dialect &d = Dialect::of(db);
    const QStringList list = distinct(codes);
    // A dialect without a lock suffix takes no locks, and an empty list has nothing to lock; both
    // succeed at once.
    if (d.lockSuffix().isEmpty() || list.isEmpty())
        return Status::success();
    // Ordering by code makes every approval take its locks in the same sequence.
    CachedStatement q(db, QStringLiteral("SELECT code FROM %1 WHERE code IN (%2) ORDER BY code%3")
                              .arg(table, marks(list.size()), d.lockSuffix()),
                      true);
    if (!q.exec(QVariantList(list.begin(), list.end())))
        return Status::fromSqlError(q.query().lastError(), d.backend());
    return Status::success();
}

Status PostingLocks::openAmounts(QSqlDatabase db, const QString &table, const QString &postedState,
                                 const QStringList &codes, QHash<QString, Decimal> *open)
{
    // Cleared first, so an empty list or a failed query leaves no earlier entries behind.
    open->clear();
    const QStringList list = distinct(codes);
    if (list.isEmpty())
        return Status::success();
    // A null yfje counts as nothing paid. Only rows in the posted state are read, so documents
    // that are not posted stay out of the map.
    CachedStatement st(db,
                       QStringLiteral("SELECT code, ROUND(zje - COALESCE(yfje, 0), 2) FROM %1 WHERE code IN (%2) AND zt = ?")
                           .arg(table, marks(list.size())),
                       true);
    QVariantList params(list.begin(), list.end());
    params << postedState;
    if (!st.exec(params))
        return Status::fromSqlError(st.query().lastError(), Dialect::of(db).backend());
    QSqlQuery &q = st.query();
    while (q.next())
        open->insert(q.value(0).toString().toUpper(), Decimal::fromVariant(q.value(1)).value_or(Decimal(0)));
    return Status::success();
}

} // namespace tevaro
