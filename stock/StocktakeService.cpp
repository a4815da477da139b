#include "StocktakeService.h"

#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Decimal.h"
#include "Dialect.h"
#include "FaultPoint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace tevaro {

namespace {

// Stock quantities keep four places in the list, the result and the stock.
constexpr int kQtyScale = 4;

bool fail(const QSqlQuery &q, const QSqlDatabase &db, QString *error, DbErrorKind *kind)
{
    *error = q.lastError().text();
    *kind = classifyError(q.lastError(), Dialect::of(db).backend());
    return false;
}

bool run(const QSqlDatabase &db, const QString &sql, QString *error, DbErrorKind *kind)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return fail(q, db, error, kind);
    return true;
}

bool faultAt(const char *point, QString *error, DbErrorKind *kind)
{
    if (FaultPoint::pass(point))
        return false;
    *error = QStringLiteral("stopped at %1").arg(QLatin1String(point));
    *kind = DbErrorKind::Other;
    return true;
}

struct ListRow
{
    QString warehouse;
    QString goods;
    Decimal book;
    std::optional<Decimal> counted;
};

} // namespace

QString StocktakeService::noListMessage()
{
    return QStringLiteral("还没有建立盘点清单，不能进行此操作.");
}

StocktakeService::StocktakeService(QSqlDatabase db) : m_db(std::move(db)) {}

bool StocktakeService::lockList(QString *error, DbErrorKind *kind) const
{
    // The embedded engine runs one write transaction at a time already. On the
    // server the list is taken whole before it is read, so a second build or
    // update waits and then reads what the first one left.
    if (Dialect::of(m_db).backend() != Backend::Postgres)
        return true;
    return run(m_db, QStringLiteral("LOCK TABLE pdzcb IN EXCLUSIVE MODE"), error, kind);
}

bool StocktakeService::buildAttempt(QString *error, DbErrorKind *kind) const
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        *kind = tx.beginFailureKind();
        return false;
    }
    if (!lockList(error, kind))
        return false;
    // The count documents' lines go with their headers.
    for (const char *sql : {"DELETE FROM SPSJ001", "DELETE FROM pdykb", "DELETE FROM PDZCB"}) {
        if (!run(m_db, QLatin1String(sql), error, kind))
            return false;
    }
    if (faultAt("stocktake.build", error, kind))
        return false;
    if (!run(m_db, QStringLiteral("INSERT INTO PDZCB (ckcode, spcode, sl) SELECT ckcode, spcode, kcsl FROM SPKCDA"),
             error, kind))
        return false;
    if (!tx.commit()) {
        *error = tx.error();
        *kind = tx.errorKind();
        return false;
    }
    return true;
}

bool StocktakeService::buildList(QString *error)
{
    bool built = false;
    const DbErrorKind last = BusyRetry::run([&] {
        DbErrorKind kind = DbErrorKind::None;
        built = buildAttempt(error, &kind);
        return built ? DbErrorKind::None : kind;
    });
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return built;
}

std::optional<bool> StocktakeService::hasList(QString *error) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM PDZCB LIMIT 1"))) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    return q.next();
}

StocktakeService::Outcome StocktakeService::updateAttempt(Uncounted uncounted, const Progress &progress,
                                                          QString *error, DbErrorKind *kind) const
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        *kind = tx.beginFailureKind();
        return Outcome::Failed;
    }
    if (!lockList(error, kind))
        return Outcome::Failed;
    const auto failed = [&](const QSqlQuery &q) {
        fail(q, m_db, error, kind);
        return Outcome::Failed;
    };

    // The list with the approved counts, read in one go: the counts view sums
    // every count document, and reading it per row would sum them per row.
    // Rows in the order stock rows are locked in (warehouse, then goods).
    std::vector<ListRow> rows;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT z.ckcode, z.spcode, z.sl, g.kcsl FROM PDZCB z "
                                   "LEFT JOIN PDGX_V g ON g.ckcode = z.ckcode AND g.spcode = z.spcode "
                                   "ORDER BY z.ckcode, z.spcode")))
            return failed(q);
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString(),
                            Decimal::fromVariant(q.value(2)).value_or(Decimal(0)).rounded(kQtyScale),
                            q.value(3).isNull() ? std::nullopt
                                                : std::optional<Decimal>(Decimal::fromVariant(q.value(3))
                                                                             .value_or(Decimal(0))
                                                                             .rounded(kQtyScale))});
    }
    if (rows.empty())
        return Outcome::NoList;

    if (!run(m_db, QStringLiteral("DELETE FROM pdykb"), error, kind))
        return Outcome::Failed;

    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    CachedStatement record(m_db,
                           QStringLiteral("INSERT INTO pdykb (spcode, zcsl, spsl, yksl, ckcode) VALUES (?, ?, ?, ?, ?)"));
    // The difference is added, so movements posted since the list was built stay.
    CachedStatement correct(m_db, QStringLiteral("UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + ?, 4) "
                                                 "WHERE ckcode = ? AND spcode = ?"));
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const ListRow &r = rows[size_t(i)];
        // A counted 0 is a count. A row nobody counted is either taken as 0 or
        // left as it is, recorded without a difference.
        const Decimal counted = r.counted ? *r.counted : (uncounted == Uncounted::ToZero ? Decimal(0) : r.book);
        const Decimal difference = counted - r.book;
        if (!record.exec({r.goods, r.book.toBindValue(exact, kQtyScale), counted.toBindValue(exact, kQtyScale),
                          difference.toBindValue(exact, kQtyScale), r.warehouse}))
            return failed(record.query());
        if (!difference.isZero()
            && !correct.exec({difference.toBindValue(exact, kQtyScale), r.warehouse, r.goods}))
            return failed(correct.query());
        const int done = i + 1;
        if (done % Batch == 0 || done == total) {
            if (faultAt("stocktake.rows", error, kind))
                return Outcome::Failed;
            if (progress)
                progress(done, total);
        }
    }

    if (!run(m_db, QStringLiteral("DELETE FROM PDZCB"), error, kind))
        return Outcome::Failed;
    if (faultAt("stocktake.beforeCommit", error, kind))
        return Outcome::Failed;
    if (!tx.commit()) {
        *error = tx.error();
        *kind = tx.errorKind();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

StocktakeService::Outcome StocktakeService::update(Uncounted uncounted, const Progress &progress, QString *error)
{
    Outcome outcome = Outcome::Failed;
    const DbErrorKind last = BusyRetry::run([&] {
        DbErrorKind kind = DbErrorKind::None;
        outcome = updateAttempt(uncounted, progress, error, &kind);
        return outcome == Outcome::Failed ? kind : DbErrorKind::None;
    });
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return outcome;
}

} // namespace tevaro
