#pragma once

#include "QueryWindowBench.h"

#include <QList>
#include <QString>
#include <QTextStream>

namespace tevaro::bench {

// One window measured on account sets of growing size, each ten times the
// one before.
struct QueryGrowthRow
{
    QString window;
    QList<QueryWindowResult> bySize; // in the order of the sizes
};

// How each window's cost grows from one size to the next: the first screen
// of the largest result with its sums (at most ten times per tenfold data),
// and the later blocks, a scroll by one block and the jump to the last row
// (at most 1.5 times per tenfold data).
void printQueryGrowth(QTextStream &out, const QString &engine, const QStringList &sizes,
                      const QList<QueryGrowthRow> &rows);

} // namespace tevaro::bench
