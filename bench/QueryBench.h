#pragma once

#include "QueryCase.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tevaro::bench {

struct QueryResult
{
    QString name;
    qint64 rows = 0;
    double viewMs = 0;   // median: execute and read every row
    double plainMs = 0;
    bool sameResult = false; // the same rows (in any order) from both
    bool goal2ms = false;
    double ratio() const { return plainMs > 0 ? viewMs / plainMs : 0; }
};

// Runs each report query through its view and as the plain query, turn
// about, after one unmeasured run of each (at most `runs` turns, at least
// three); the result rows of the two are compared.
class QueryBench
{
public:
    QueryBench(QSqlDatabase db, int runs);

    // The typical filter values of a generated account set.
    bool probe(QueryProbe *out, QString *error);
    bool run(const QList<QueryCase> &cases, QList<QueryResult> *out, QString *error);

private:
    struct Outcome
    {
        qint64 rows = 0;
        quint64 digest = 0;
    };
    bool once(const QString &sql, const QVariantList &params, Outcome *outcome, double *ms, QString *error);

    QSqlDatabase m_db;
    int m_runs;
};

} // namespace tevaro::bench
