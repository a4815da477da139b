#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tevaro::bench {

// One report query as its window runs it against a view, beside the same
// SELECT written directly on the tables with the same filters.
struct QueryCase
{
    QString name;       // window instance and what is typed
    QString viewSql;
    QString plainSql;
    QVariantList params; // the same for both
    bool goal2ms = false; // the single-goods stock lookup goal on the embedded engine
};

// Values typical filters use: a goods code in use, a supplier code prefix and
// the report period: the last 30 days with sales shipments.
struct QueryProbe
{
    QString goodsCode;
    QString supplierPrefix;
    QDate firstDay;
    QDate lastDay;
    QVariant from;  // first day 00:00:00
    QVariant to;    // last day 23:59:59
};

// The stock, receivable, payable, purchase, sales and supplier reports of the
// query windows, each with its window's SQL text, and the stock lookup of a
// single goods record by code.
QList<QueryCase> reportQueries(const QueryProbe &probe);

} // namespace tevaro::bench
