#include "PostingLocks.h"

#include "CachedStatement.h"
#include "Dialect.h"
#include "DocumentKind.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1String(", "));
}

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
    if (d.lockSuffix().isEmpty() || list.isEmpty())
        return Status::success();
    CachedStatement q(db, QStringLiteral("SELECT code FROM %1 WHERE code IN (%2) ORDER BY code%3")
                              .arg(table, marks(list.size()), d.lockSuffix()),
                      true);
    if (!q.exec(QVariantList(list.begin(), list.end())))
        return Status::fromSqlError(q.query().lastError(), d.backend());
    return Status::success();
}

Status PostingLocks::lockStock(QSqlDatabase db, const DocumentKind &kind, const QString &code,
                               const QStringList &warehouses)
{
    const Dialect &d = Dialect::of(db);
    if (d.lockSuffix().isEmpty() || kind.lines != DocumentKind::Lines::Goods)
        return Status::success();
    // The lines' goods and the components of kits among them, in the
    // warehouses named (a posting moves stock in those only; a goods record
    // is kept in every warehouse, so the others would multiply the rows
    // taken), or in every warehouse.
    const QStringList named = distinct(warehouses);
    QVariantList params;
    QString inWarehouses;
    if (!named.isEmpty()) {
        inWarehouses = QStringLiteral("ckcode IN (%1) AND ").arg(marks(named.size()));
        params = QVariantList(named.begin(), named.end());
    }
    params << code << code;
    // One IN over a UNION: two INs joined by OR make the server walk every
    // stock row (most of a second at two million rows); this finds the few by
    // the goods index.
    CachedStatement q(db,
                      QStringLiteral("SELECT ckcode, spcode FROM SPKCDA WHERE %3spcode IN (SELECT spcode FROM %1 WHERE code = ? "
                                     "UNION SELECT z.spcode FROM ZHSPDA z WHERE z.code IN (SELECT spcode FROM %1 WHERE code = ?)) "
                                     "ORDER BY ckcode, spcode%2")
                          .arg(kind.lineTable, d.lockSuffix(), inWarehouses),
                      true);
    if (!q.exec(params))
        return Status::fromSqlError(q.query().lastError(), d.backend());
    return Status::success();
}

Status PostingLocks::openAmounts(QSqlDatabase db, const QString &table, const QString &postedState,
                                 const QStringList &codes, QHash<QString, Decimal> *open)
{
    open->clear();
    const QStringList list = distinct(codes);
    if (list.isEmpty())
        return Status::success();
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
