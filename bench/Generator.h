#pragma once

#include "BenchSql.h"
#include "GeneratorSizes.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tevaro::bench {

// Fills an empty account set with a large, deterministic business history:
// master data, orders, receipts, shipments, returns, transfers, direct
// stock-in, payments and collections (90% of documents approved), and till
// sales. Identical sizes give identical data on both engines.
//
// Bulk mode inserts in large INSERT ... SELECT statements and writes the
// approved documents as approved; the line-total and till-stock triggers are
// suspended meanwhile, and afterwards the header totals, stock, order
// fulfilment, closed orders, partner balances and settled amounts are set in
// a few set-based statements to exactly what the triggers would have left.
// The stock rows themselves are made by the warehouse trigger. The
// ThroughTriggers mode makes the same data the slow way (every document
// approved by its own UPDATE, every trigger live); tests compare the two.
class Generator
{
public:
    enum class Mode { Bulk, ThroughTriggers };
    using Progress = std::function<void(const QString &step, qint64 milliseconds)>;

    Generator(QSqlDatabase db, const GeneratorSizes &sizes, Mode mode);

    bool run(QString *error, const Progress &progress = {});

private:
    bool step(const QString &name, const std::function<bool()> &work);
    bool exec(const QString &sql);
    bool inTransaction(const QStringList &statements);

    bool masters();
    bool orders();
    bool receiptsAndShipments();
    bool returnsAndStockDocuments();
    bool headerTotals();
    bool payments();
    bool tillSales();
    bool postSetBased();
    bool approveOneByOne();
    bool analyze();

    // SQL expressions of the generator's formulas.
    QString code(const QString &i) const;
    QString kdrq(const QString &i) const;
    QString state(const QString &i) const;
    QString goodsCode(const QString &g) const;
    QString goodsName(const QString &g) const;
    QString warehouse(const QString &x) const;
    QString supplier(const QString &x) const;
    QString customer(const QString &x) const;
    QString staffCode(const QString &x) const;
    QString staffName(const QString &x) const;
    static QString costPrice(const QString &g);
    static QString retailPrice(const QString &g);
    static QString taxRate(const QString &g);
    static QString packSize(const QString &g);
    // One INSERT ... SELECT for the lines of a goods document. `inner` yields
    // i, j, g (goods index), q (quantity) and dd (source order code or NULL).
    QString tradeLines(const QString &table, qint64 documents, const QString &inner, bool retail) const;
    QString stockLines(const QString &table, qint64 documents, int salt, const QString &quantity) const;

    QSqlDatabase m_db;
    GeneratorSizes m_sizes;
    Mode m_mode;
    BenchSql m_sql;
    QString m_approved; // the state approved documents are inserted with
    QString m_error;
    Progress m_progress;
};

} // namespace tevaro::bench
