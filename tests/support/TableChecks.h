#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tevaro::test {

// A query and what it must return, as render() shows it.
struct Check
{
    QString query;
    QString expected;
};
using Checks = QList<Check>;

// The books the posting suites start from: two warehouses W1 and W2, three
// goods A, B and KIT (a kit), supplier G1, customer K1 and salesman Y1. The
// statement that gives every goods record 10 in both warehouses is apart, so
// a suite can add masters of its own before it.
const QStringList &postingMasters();
const QString &stockTen();
// What a warehouse's stock shows while nothing moved it.
const QString &untouchedStock();

// The statement a document window issues to approve document `code`.
QString approve(const QString &table, const QString &code);

// Rows separated by one blank, columns by "=", numbers without trailing
// zeros, datetimes as "yyyy-MM-dd HH:mm:ss.zzz", NULL as "NULL", whatever type
// the engine hands over; "ERROR " and the engine's message when it fails.
QString render(const QSqlDatabase &db, const QString &sql);

// Fails the current test at the first check whose query shows otherwise.
void compareChecks(const QSqlDatabase &db, const Checks &checks);

} // namespace tevaro::test

Q_DECLARE_METATYPE(tevaro::test::Checks)
