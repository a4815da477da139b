/*
 * Times the approval of receipts done by the database's posting trigger against the same row
 * changes written as plain SQL with the triggers suspended. run loads master codes once. For each
 * variant it has make insert twin receipt sets for the paths "T" and "F" and read back what the
 * plain path needs. Statements are prepared once per variant. Rounds then alternate which path
 * goes first: touch re-plans the statements after the triggers are switched, warm reads each
 * receipt's rows before its timed approval, and snapshots around the two paths check that both
 * moved stock and balances by equal amounts. Every failure records its text in m_error through
 * fail.
 */
#include "ApprovalBench.h"

#include "Connections.h"
#include "Decimal.h"
#include "Dialect.h"
#include "SqlDate.h"
#include "Timing.h"
#include "TriggerSwitch.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace tevaro::bench {

namespace {

// The status that both paths write to zt. Both update only rows whose zt differs from it, so an
// already approved receipt affects no row.
const QString kApproved = QStringLiteral("审核入账");
// Lines per receipt. The server form of prepareFloor and the dummy binds of touch both expect
// exactly this many pairs.
constexpr int kLines = 10;
// An upper bound on rounds. With fewer receipts than this, each round gets one receipt.
constexpr int kRounds = 20;

// Tags receipt codes so that the two variants never share codes, for example "BAD…" and "BAO…".
QString tagOf(ApprovalBench::Variant v)
{
    switch (v) {
    case ApprovalBench::Variant::Direct:
        return QStringLiteral("D");
    case ApprovalBench::Variant::AgainstOrder:
        return QStringLiteral("O");
    }
    return QString();
}

// Pads to five digits, so 7 becomes "00007" and codes sort in creation order.
QString pad5(int k)
{
    return QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0'));
}

} // namespace

// receiptsPerPath receipts are made for each path and each variant.
ApprovalBench::ApprovalBench(QSqlDatabase db, int receiptsPerPath) : m_db(std::move(db)), m_count(receiptsPerPath) {}

QString ApprovalBench::describe(Variant v)
{
    switch (v) {
    case Variant::Direct:
        return QStringLiteral("receipt, 10 lines");
    case Variant::AgainstOrder:
        return QStringLiteral("receipt, 10 lines, fills an order");
    }
    return QString();
}

// Always returns false, so callers can write return fail(...) or ok || fail(...).
bool ApprovalBench::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool ApprovalBench::loadMasters()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Returns false on a query error and also on an empty result, naming the query, so a set that
    // lacks goods, warehouses or suppliers stops here.
    auto list = [&](const QString &sql, QStringList *out) {
        if (!q.exec(sql))
            return fail(q.lastError().text());
        while (q.next())
            *out << q.value(0).toString();
        return !out->isEmpty() || fail(QStringLiteral("no rows: ") + sql);
    };
    QStringList staff, op;
    if (!list(QStringLiteral("SELECT code FROM SPDA ORDER BY code"), &m_goods)
        || !list(QStringLiteral("SELECT code FROM CKDA ORDER BY code"), &m_warehouses)
        || !list(QStringLiteral("SELECT code FROM GHSDA ORDER BY code"), &m_suppliers)
        || !list(QStringLiteral("SELECT MIN(code) FROM RYDA"), &staff)
        || !list(QStringLiteral("SELECT MIN(czyid) FROM CZYDA"), &op))
        return false;
    // Every receipt uses the same staff member and operator, the lowest codes.
    m_staff = staff.first();
    m_operator = op.first();
    return true;
}

bool ApprovalBench::make(Variant v, const QString &path, QList<Receipt> *receipts)
{
    const bool withOrder = v != Variant::Direct;
    // For example, AgainstOrder on path "F" gives the prefix "BAOF"; receipt 3 becomes "BAOF00003"
    // and its order "BAOFO00003".
    const QString prefix = QStringLiteral("BA") + tagOf(v) + path;
    // This decides the QVariant form that toBindValue gives every amount.
    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    const QVariant day = SqlDate::bindDate(QDate(2025, 1, 2));
    // Direct gives 101 and AgainstOrder gives 108, so the two variants pick different goods for
    // the same k and j.
    const int salt = 101 + static_cast<int>(v) * 7;

    QSqlQuery q(m_db);
    Transaction tx(m_db);
    if (!tx.begun())
        return fail(tx.error());
    // Left over from an earlier run: their lines go with them.
    for (const QString &t : {QStringLiteral("CGSH001"), QStringLiteral("CGDD001")}) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE code LIKE ?").arg(t));
        q.addBindValue(prefix + QLatin1Char('%'));
        if (!q.exec())
            return fail(q.lastError().text());
    }
    QSqlQuery orderHead(m_db), orderLine(m_db), head(m_db), line(m_db);
    // Orders start with this zt and with shsl 0 on every line. The floor's close statement and the
    // trigger both then work from these values.
    orderHead.prepare(QStringLiteral("INSERT INTO CGDD001 (code, kdrq, kdr, ghs, zt, zzzx) VALUES (?, ?, ?, ?, '正在执行', 0)"));
    orderLine.prepare(QStringLiteral("INSERT INTO CGDD002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, shsl) "
                                     "VALUES (?, ?, ?, '个', 1, 0, ?, ?, ?, 0, ?, 0)"));
    head.prepare(QStringLiteral("INSERT INTO CGSH001 (code, kdrq, kdr, fplx, ghs, ck, zje, yfje, ywy, zt) "
                                "VALUES (?, ?, ?, '增值税发票', ?, ?, 0, 0, ?, '未审核')"));
    // The last column, ddcode, ties a receipt line to its order. It binds NULL for Direct.
    line.prepare(QStringLiteral("INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, ddcode) "
                                "VALUES (?, ?, ?, '个', 1, 0, ?, ?, ?, 0, ?, ?)"));
    // Every line is priced at 10, bound with 2 decimals.
    const QVariant price = Decimal(10).toBindValue(exact, 2);
    for (int k = 0; k < m_count; ++k) {
        Receipt r;
        r.code = prefix + pad5(k);
        r.order = withOrder ? prefix + QStringLiteral("O") + pad5(k) : QString();
        // Warehouses and suppliers cycle. With 3 warehouses, receipt k=4 uses the second.
        r.ck = m_warehouses.at(k % m_warehouses.size());
        r.ghs = m_suppliers.at(k % m_suppliers.size());
        if (withOrder) {
            orderHead.addBindValue(r.order);
            orderHead.addBindValue(day);
            orderHead.addBindValue(m_operator);
            orderHead.addBindValue(r.ghs);
            if (!orderHead.exec())
                return fail(orderHead.lastError().text());
        }
        head.addBindValue(r.code);
        head.addBindValue(day);
        head.addBindValue(m_operator);
        head.addBindValue(r.ghs);
        head.addBindValue(r.ck);
        head.addBindValue(m_staff);
        if (!head.exec())
            return fail(head.lastError().text());
        for (int j = 0; j < kLines; ++j) {
            // qint64 keeps the product from overflowing int for large k. Example: k=2, j=3, salt
            // 101 gives 15838 + 30021 + 101 = 45960, taken modulo the goods count.
            const QString goods = m_goods.at((qint64(k) * 7919 + qint64(j) * 10007 + salt) % m_goods.size());
            // Quantities cycle from 1 to 10. With k=2 and j=3 the quantity is 6 and the amount 60.
            const Decimal qty(1 + (k + j) % 10);
            const QVariant sl = qty.toBindValue(exact, 2);
            const QVariant je = (qty * Decimal(10)).toBindValue(exact, 2);
            if (withOrder) {
                // The order follows the placeholders: code, spcode, spname (the goods code again),
                // ss, sl, dj, je.
                for (const QVariant &value : {QVariant(r.order), QVariant(goods), QVariant(goods), sl, sl, price, je})
                    orderLine.addBindValue(value);
                if (!orderLine.exec())
                    return fail(orderLine.lastError().text());
            }
            // For Direct, a null QString QVariant binds NULL for ddcode.
            for (const QVariant &value : {QVariant(r.code), QVariant(goods), QVariant(goods), sl, sl, price, je,
                                          withOrder ? QVariant(r.order) : QVariant(QMetaType::fromType<QString>())})
                line.addBindValue(value);
            if (!line.exec())
                return fail(line.lastError().text());
        }
        receipts->append(r);
    }
    if (!tx.commit())
        return fail(tx.error());

    // What the plain-SQL path needs to know beforehand: amounts as stored and
    // the order line each receipt line fills (the highest id for the goods).
    QSqlQuery total(m_db), lines(m_db), target(m_db);
    // zje is read as stored after the line inserts, not taken as the 0 that the head was inserted
    // with.
    total.prepare(QStringLiteral("SELECT zje FROM CGSH001 WHERE code = ?"));
    lines.prepare(QStringLiteral("SELECT spcode, sl FROM CGSH002 WHERE code = ? ORDER BY id"));
    // If an order has the same goods on several lines, every receipt line of those goods fills the
    // highest id.
    target.prepare(QStringLiteral("SELECT MAX(id) FROM CGDD002 WHERE code = ? AND spcode = ?"));
    for (Receipt &r : *receipts) {
        total.addBindValue(r.code);
        if (!total.exec() || !total.next())
            return fail(total.lastError().text());
        r.zje = total.value(0);
        lines.addBindValue(r.code);
        if (!lines.exec())
            return fail(lines.lastError().text());
        while (lines.next()) {
            Line l{lines.value(0).toString(), lines.value(1), 0};
            if (withOrder) {
                target.addBindValue(r.order);
                target.addBindValue(l.spcode);
                if (!target.exec() || !target.next())
                    return fail(target.lastError().text());
                // orderLineId stays 0 for Direct.
                l.orderLineId = target.value(0).toLongLong();
            }
            r.lines << l;
        }
    }
    return true;
}

// Binds the values by position, in list order, so the list must match the statement's
// placeholders.
bool ApprovalBench::exec(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() || fail(q.lastError().text());
}

bool ApprovalBench::prepareTrigger(Statements &st)
{
    st.approve = QSqlQuery(m_db);
    // This is the same update as the floor's head statement. For an already approved receipt it
    // affects no row, and approveByTrigger counts that as a failure.
    return st.approve.prepare(QStringLiteral("UPDATE CGSH001 SET zt = ? WHERE code = ? AND zt <> ?"))
           || fail(st.approve.lastError().text());
}

bool ApprovalBench::prepareFloor(Statements &st, bool withOrders)
{
    // SQLite gets one statement per line. Other backends get one batched statement per table.
    const bool embedded = Dialect::of(m_db).backend() == Backend::Sqlite;
    for (QSqlQuery *q : {&st.stock, &st.fill, &st.close, &st.partner, &st.head})
        *q = QSqlQuery(m_db);
    QString stock, fill;
    if (embedded) {
        // In process, a statement per line costs no round trip: the cheapest
        // form there. Every write is rounded as the engine's REAL columns need.
        stock = QStringLiteral("UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + ?, 2) WHERE ckcode = ? AND spcode = ?");
        // Caps shsl at sl. With sl 6, shsl 4 and quantity 5, the sum 9 exceeds 6, so shsl becomes
        // 6. The amount is bound twice because the CASE uses it twice.
        fill = QStringLiteral("UPDATE CGDD002 SET shsl = CASE WHEN COALESCE(shsl, 0) + ? > sl THEN sl "
                              "ELSE ROUND(COALESCE(shsl, 0) + ?, 3) END WHERE code = ? AND id = ?");
    } else {
        // On the server each statement is a round trip: one statement per
        // table, the lines as rows of a VALUES list (summed per key, as the
        // trigger moves a goods record once per line).
        QStringList rows, ids;
        for (int i = 0; i < kLines; ++i) {
            // The casts give the VALUES columns types for the join on spcode and for the sum.
            rows << QStringLiteral("(CAST(? AS citext), CAST(? AS numeric))");
            ids << QStringLiteral("(CAST(? AS bigint), CAST(? AS numeric))");
        }
        // Grouping sums the lines that share goods, so two lines of one goods with 3 and 4 add 7
        // in one row update. An UPDATE … FROM changes a matched row only once.
        stock = QStringLiteral("UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + v.qty "
                               "FROM (SELECT spcode, SUM(qty) AS qty FROM (VALUES %1) AS x(spcode, qty) GROUP BY spcode) v "
                               "WHERE s.ckcode = ? AND s.spcode = v.spcode")
                    .arg(rows.join(QStringLiteral(", ")));
        // LEAST caps the fill as the CASE does in the embedded form, with no rounding.
        fill = QStringLiteral("UPDATE CGDD002 d SET shsl = LEAST(COALESCE(d.shsl, 0) + v.qty, d.sl) "
                              "FROM (SELECT id, SUM(qty) AS qty FROM (VALUES %1) AS x(id, qty) GROUP BY id) v "
                              "WHERE d.code = ? AND d.id = v.id")
                   .arg(ids.join(QStringLiteral(", ")));
    }
    // ye is rounded to 4 places only in the SQLite form.
    const QString partner = embedded ? QStringLiteral("UPDATE GHSDA SET ye = ROUND(COALESCE(ye, 0) + ?, 4) WHERE code = ?")
                                     : QStringLiteral("UPDATE GHSDA SET ye = COALESCE(ye, 0) + ? WHERE code = ?");
    auto prepare = [this](QSqlQuery &q, const QString &sql) { return q.prepare(sql) || fail(q.lastError().text()); };
    bool ok = prepare(st.stock, stock) && prepare(st.partner, partner)
              && prepare(st.head, QStringLiteral("UPDATE CGSH001 SET zt = ? WHERE code = ? AND zt <> ?"));
    // For Direct, fill and close are never prepared. touch and approveByPlainSql use them only
    // when withOrders is set.
    if (ok && withOrders)
        ok = prepare(st.fill, fill)
             && prepare(st.close, QStringLiteral("UPDATE CGDD001 SET zt = '执行完毕' WHERE code = ? AND zt <> '执行完毕' "
                                                 "AND NOT EXISTS (SELECT 1 FROM CGDD002 WHERE code = ? AND sl > shsl)"));
    return ok;
}

// The timing covers begin, the UPDATE (inside which the trigger does its work) and commit.
bool ApprovalBench::approveByTrigger(Statements &st, const Receipt &r, QList<double> *ms)
{
    QElapsedTimer t;
    t.start();
    Transaction tx(m_db);
    if (!tx.begun())
        return fail(tx.error());
    if (!exec(st.approve, {kApproved, r.code, kApproved}))
        return false;
    // A count other than one means the receipt was missing or already approved.
    if (st.approve.numRowsAffected() != 1)
        return fail(QStringLiteral("receipt %1 was not approved").arg(r.code));
    if (!tx.commit())
        return fail(tx.error());
    *ms << t.nsecsElapsed() / 1e6;
    return true;
}

bool ApprovalBench::approveByPlainSql(Statements &st, const Receipt &r, bool withOrders, QList<double> *ms)
{
    const bool embedded = Dialect::of(m_db).backend() == Backend::Sqlite;
    QElapsedTimer t;
    t.start();
    Transaction tx(m_db);
    if (!tx.begun())
        return fail(tx.error());
    if (embedded) {
        // Runs stock and then fill for each line, one round trip per statement.
        for (const Line &l : r.lines) {
            if (!exec(st.stock, {l.sl, QVariant(r.ck), QVariant(l.spcode)}))
                return false;
            if (withOrders && !exec(st.fill, {l.sl, l.sl, QVariant(r.order), QVariant(l.orderLineId)}))
                return false;
        }
    } else {
        // Holds the kLines pairs first, then the key that the WHERE clause binds last, matching
        // prepareFloor. make gives every receipt exactly kLines lines.
        QVariantList stock, fill;
        for (const Line &l : r.lines) {
            stock << QVariant(l.spcode) << l.sl;
            fill << QVariant(l.orderLineId) << l.sl;
        }
        if (!exec(st.stock, stock << QVariant(r.ck)))
            return false;
        if (withOrders && !exec(st.fill, fill << QVariant(r.order)))
            return false;
    }
    // Runs after the fills so that NOT EXISTS sees the new shsl. The order is bound for both the
    // head and the subquery.
    if (withOrders && !exec(st.close, {QVariant(r.order), QVariant(r.order)}))
        return false;
    // partner moves the supplier's ye by the receipt total zje. head then flips the status last.
    if (!exec(st.partner, {r.zje, QVariant(r.ghs)}) || !exec(st.head, {QVariant(kApproved), QVariant(r.code), QVariant(kApproved)}))
        return false;
    if (st.head.numRowsAffected() != 1)
        return fail(QStringLiteral("receipt %1 was not approved").arg(r.code));
    if (!tx.commit())
        return fail(tx.error());
    *ms << t.nsecsElapsed() / 1e6;
    return true;
}

bool ApprovalBench::touch(Statements &st, bool floor, bool withOrders)
{
    // Switching the triggers changes the schema: each statement is planned
    // again on its next run. That run is this one, on keys that match nothing,
    // inside a transaction that is rolled back.
    Transaction tx(m_db);
    if (!tx.begun())
        return fail(tx.error());
    // "(none)" and zero amounts match no rows, while the bind counts still mirror the real calls.
    const QVariant none = QStringLiteral("(none)");
    // The trigger path has only the approve statement to re-plan.
    if (!floor)
        return exec(st.approve, {kApproved, none, kApproved});
    QVariantList stock, fill;
    const bool embedded = Dialect::of(m_db).backend() == Backend::Sqlite;
    if (embedded) {
        stock = {0, none, none};
        fill = {0, 0, none, 0};
    } else {
        for (int i = 0; i < kLines; ++i) {
            stock << none << 0;
            fill << 0 << 0;
        }
        stock << none;
        fill << none;
    }
    bool ok = exec(st.stock, stock) && exec(st.partner, {0, none}) && exec(st.head, {kApproved, none, kApproved});
    if (ok && withOrders)
        ok = exec(st.fill, fill) && exec(st.close, {none, none});
    return ok;
}

bool ApprovalBench::warm(const Receipt &r)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Each read re-prepares the one query, fetches every row and discards it.
    auto read = [&](const QString &sql, const QVariantList &values) {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return fail(q.lastError().text());
        while (q.next()) {
        }
        return true;
    };
    if (!read(QStringLiteral("SELECT * FROM CGSH001 WHERE code = ?"), {r.code})
        || !read(QStringLiteral("SELECT * FROM CGSH002 WHERE code = ? ORDER BY id"), {r.code})
        || !read(QStringLiteral("SELECT * FROM GHSDA WHERE code = ?"), {r.ghs}))
        return false;
    for (const Line &l : r.lines)
        if (!read(QStringLiteral("SELECT * FROM SPKCDA WHERE ckcode = ? AND spcode = ?"), {r.ck, l.spcode}))
            return false;
    // Only receipts with an order read the order tables.
    if (!r.order.isEmpty()
        && (!read(QStringLiteral("SELECT * FROM CGDD001 WHERE code = ?"), {r.order})
            || !read(QStringLiteral("SELECT * FROM CGDD002 WHERE code = ? ORDER BY id"), {r.order})))
        return false;
    return true;
}

// Gives each line's kcsl to 2 places, then the supplier's ye to 4 places, with an empty string for
// a missing row. The same receipts therefore give lists aligned entry by entry across calls.
bool ApprovalBench::snapshot(const QList<Receipt> &receipts, QStringList *out)
{
    out->clear();
    QSqlQuery stock(m_db), partner(m_db);
    stock.prepare(QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = ? AND spcode = ?"));
    partner.prepare(QStringLiteral("SELECT ye FROM GHSDA WHERE code = ?"));
    for (const Receipt &r : receipts) {
        for (const Line &l : r.lines) {
            stock.addBindValue(r.ck);
            stock.addBindValue(l.spcode);
            if (!stock.exec())
                return fail(stock.lastError().text());
            *out << (stock.next() ? Decimal::fromVariant(stock.value(0)).value_or(Decimal()).toString(2) : QString());
        }
        partner.addBindValue(r.ghs);
        if (!partner.exec())
            return fail(partner.lastError().text());
        *out << (partner.next() ? Decimal::fromVariant(partner.value(0)).value_or(Decimal()).toString(4) : QString());
    }
    return true;
}

// For each receipt that has an order, gives "zt zje" of the head followed by the shsl of each
// line, in id order.
QStringList ApprovalBench::orderState(const QList<Receipt> &receipts)
{
    QStringList out;
    QSqlQuery head(m_db), lines(m_db);
    head.prepare(QStringLiteral("SELECT zt, zje FROM CGDD001 WHERE code = ?"));
    lines.prepare(QStringLiteral("SELECT shsl FROM CGDD002 WHERE code = ? ORDER BY id"));
    for (const Receipt &r : receipts) {
        if (r.order.isEmpty())
            continue;
        head.addBindValue(r.order);
        if (head.exec() && head.next())
            out << head.value(0).toString()
                       + QLatin1Char(' ') + Decimal::fromVariant(head.value(1)).value_or(Decimal()).toString(2);
        lines.addBindValue(r.order);
        if (lines.exec())
            while (lines.next())
                out << Decimal::fromVariant(lines.value(0)).value_or(Decimal()).toString(3);
    }
    return out;
}

bool ApprovalBench::run(const QList<Variant> &variants, QList<ApprovalResult> *out, QString *error)
{
    if (!loadMasters()) {
        *error = m_error;
        return false;
    }
    for (Variant v : variants) {
        const bool withOrders = v != Variant::Direct;
        QList<Receipt> byTrigger, byPlainSql;
        // Both sets are built in the same loop with the same salt, so receipt k of "T" and of "F"
        // share goods, quantities, warehouse and supplier.
        if (!make(v, QStringLiteral("T"), &byTrigger) || !make(v, QStringLiteral("F"), &byPlainSql)) {
            *error = m_error;
            return false;
        }
        // The tables whose triggers the floor suspends.
        QStringList floorTables = {QStringLiteral("CGSH001")};
        if (withOrders)
            floorTables << QStringLiteral("CGDD002");
        // The two paths take turns in rounds, the first path of a round
        // alternating, so that a change of the machine's load or of the
        // cache over the run weighs on both alike. Twin receipts of a round
        // touch the same stock rows and suppliers: each path must have moved
        // them by the same amounts.
        const int rounds = std::min<int>(kRounds, int(byTrigger.size()));
        QList<double> triggerMs, floorMs, roundRatios;
        bool same = true;
        Statements st;
        bool ok = prepareTrigger(st) && prepareFloor(st, withOrders);
        for (int round = 0; ok && round < rounds; ++round) {
            // Slices the receipts into rounds. With 50 receipts and 20 rounds, round 0 covers 0 to
            // 2 and round 1 covers 2 to 5, and the slice sizes of 2 or 3 add up to 50.
            const qsizetype from = byTrigger.size() * round / rounds;
            const qsizetype to = byTrigger.size() * (round + 1) / rounds;
            const QList<Receipt> twinsT = byTrigger.mid(from, to - from);
            const QList<Receipt> twinsF = byPlainSql.mid(from, to - from);
            // s0 is taken before both paths, s1 between them and s2 after. All three read the
            // twinsT rows, which are the same stock and supplier rows that twinsF changes.
            QStringList s0, s1, s2;
            auto triggerPath = [&] {
                if (!touch(st, false, withOrders))
                    return false;
                for (const Receipt &r : twinsT)
                    if (!warm(r) || !approveByTrigger(st, r, &triggerMs))
                        return false;
                return true;
            };
            auto floorPath = [&] {
                // The posting triggers go; the embedded engine's column and
                // key guards stay, as the server's typed columns and keys
                // stay for its floor.
                TriggerSwitch triggers(m_db);
                // The triggers are suspended before touch, so the statements are re-planned
                // without them.
                if (!triggers.suspend(floorTables, &m_error, TriggerSwitch::Guards::Keep) || !touch(st, true, withOrders))
                    return false;
                for (const Receipt &r : twinsF)
                    if (!warm(r) || !approveByPlainSql(st, r, withOrders, &floorMs))
                        return false;
                return triggers.resume(&m_error);
            };
            // Even-numbered rounds start with the trigger path.
            const bool triggerFirst = round % 2 == 0;
            // Marks where this round's timings begin, so that the round's ratio uses only them.
            const qsizetype triggerFrom = triggerMs.size(), floorFrom = floorMs.size();
            ok = snapshot(twinsT, &s0) && (triggerFirst ? triggerPath() : floorPath()) && snapshot(twinsT, &s1)
                 && (triggerFirst ? floorPath() : triggerPath()) && snapshot(twinsT, &s2);
            same = same && s0.size() == s1.size() && s1.size() == s2.size();
            for (qsizetype i = 0; ok && same && i < s0.size(); ++i) {
                const Decimal a = Decimal::parse(s0.at(i)).value_or(Decimal());
                const Decimal b = Decimal::parse(s1.at(i)).value_or(Decimal());
                const Decimal c = Decimal::parse(s2.at(i)).value_or(Decimal());
                // Both paths must change each value by the same amount. For example, s0 20, s1 26
                // and s2 32 means each path moved it by 6.
                same = (b - a) == (c - b);
            }
            // A round whose floor median is not above 0 adds no ratio.
            const double roundFloor = median(floorMs.mid(floorFrom));
            if (ok && roundFloor > 0)
                roundRatios << median(triggerMs.mid(triggerFrom)) / roundFloor;
        }
        if (!ok) {
            *error = m_error;
            return false;
        }
        // The twin orders must end alike.
        same = same && orderState(byTrigger) == orderState(byPlainSql);

        ApprovalResult r;
        r.variant = describe(v);
        r.approvals = m_count;
        r.rounds = rounds;
        r.triggerMs = median(triggerMs);
        r.floorMs = median(floorMs);
        r.sameChanges = same;
        // Quantiles 0 and 1 give the extremes of the per-round ratios; 0.25 and 0.75 give the
        // quartiles.
        r.roundLow = quantile(roundRatios, 0);
        r.roundQ1 = quantile(roundRatios, 0.25);
        r.roundQ3 = quantile(roundRatios, 0.75);
        r.roundHigh = quantile(roundRatios, 1);
        out->append(r);
    }
    return true;
}

} // namespace tevaro::bench
