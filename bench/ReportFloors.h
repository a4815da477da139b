#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace tevaro::bench {

// The best single pass a hand would write for a query window's rows: one
// statement on the base tables (no view), the same rows as the window's
// largest query (the period given, boxes empty, the category given and
// every category below it), in the order the window shows them. What the
// window does for its first screen is judged against reading all of it.
struct ReportFloor
{
    QString sql;
    QVariantList params;
    // The window computes its whole result before the first screen (grouped
    // or keyless rows): its first screen is judged against this floor.
    bool wholeResult = false;
};

// `from` and `to` bound the period (start of its first day, end of its
// last); `category` is the category id the window's tree has current.
std::optional<ReportFloor> reportFloor(const QString &window, const QVariant &from, const QVariant &to,
                                       const QVariant &category);

} // namespace tevaro::bench
