#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tevaro::bench {

struct ApprovalResult
{
    QString variant;
    int approvals = 0;
    int rounds = 0; // the two paths took turns this many times
    double triggerMs = 0;  // median of: one transaction, UPDATE CGSH001 SET zt = '审核入账'
    double floorMs = 0;    // median of: the same row changes as plain statements in one transaction
                           // (on the server one statement per table, so both paths pay like round trips)
    bool sameChanges = false; // both paths changed stock, balances and orders alike
    // The spread: each round's ratio (its trigger median over its floor
    // median), lower and upper quartile and extremes over the rounds.
    double roundLow = 0, roundQ1 = 0, roundQ3 = 0, roundHigh = 0;
    double ratio() const { return floorMs > 0 ? triggerMs / floorMs : 0; }
};

// Approves purchase receipts of ten lines through the posting trigger and,
// with the triggers taken out, writes the same row changes as plain SQL; both
// on twin receipts (same goods, quantities, warehouse and supplier), so the
// stock and balance changes of the two paths can be compared. Before each
// timed approval the rows it will touch are read once, so that neither path
// profits from the pages the other one has just brought in. Works on any
// account set with goods, warehouses, suppliers, staff and an operator, and
// adds its own receipts and orders (numbered "BA…").
class ApprovalBench
{
public:
    enum class Variant { Direct, AgainstOrder };

    ApprovalBench(QSqlDatabase db, int receiptsPerPath);

    bool run(const QList<Variant> &variants, QList<ApprovalResult> *out, QString *error);
    static QString describe(Variant v);

private:
    struct Line
    {
        QString spcode;
        QVariant sl;
        qint64 orderLineId = 0;
    };
    struct Receipt
    {
        QString code;
        QString order;
        QString ck;
        QString ghs;
        QVariant zje;
        QList<Line> lines;
    };

    // Prepared once per variant, so neither path pays for preparing.
    struct Statements
    {
        QSqlQuery approve;                            // the trigger path
        QSqlQuery stock, fill, close, partner, head;  // the floor
    };

    bool loadMasters();
    bool make(Variant v, const QString &path, QList<Receipt> *receipts);
    bool prepareTrigger(Statements &st);
    bool prepareFloor(Statements &st, bool withOrders);
    bool touch(Statements &st, bool floor, bool withOrders);
    bool approveByTrigger(Statements &st, const Receipt &r, QList<double> *ms);
    bool approveByPlainSql(Statements &st, const Receipt &r, bool withOrders, QList<double> *ms);
    bool exec(QSqlQuery &q, const QVariantList &values);
    bool warm(const Receipt &r);
    bool snapshot(const QList<Receipt> &receipts, QStringList *out);
    QStringList orderState(const QList<Receipt> &receipts);
    bool fail(const QString &message);

    QSqlDatabase m_db;
    int m_count;
    QStringList m_goods;
    QStringList m_warehouses;
    QStringList m_suppliers;
    QString m_staff;
    QString m_operator;
    QString m_error;
};

} // namespace tevaro::bench
