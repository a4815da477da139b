#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace tevaro {

// The two acts of a stocktake that change the books: building the stocktake
// list (a snapshot of every stock row's book quantity, starting a new
// stocktake) and the update that compares the list with the approved counts,
// records book, counted and difference per list row and corrects the stock.
//
// Each act is one transaction: an interrupted act leaves everything as it was,
// and the update re-reads the list inside its transaction, so of two
// workstations updating at once only the first corrects the stock and the
// second finds the list gone.
//
// Both acts work on whole sets of rows, not row by row: a list holds a row
// per warehouse and goods record, millions in a large shop. The update sums
// the approved counts once for the whole list (a document at a time), then
// records and corrects the list a batch of rows at a time (a few statements
// each), telling its progress between documents and batches.
class StocktakeService
{
public:
    // What happens to a list row that no approved count mentions.
    enum class Uncounted {
        ToZero, // corrected as if counted 0
        Keep,   // stock unchanged; recorded as counted = book, difference 0
    };
    enum class Outcome { Done, NoList, Failed };

    // Told as the update goes: rows handled so far and rows in the list,
    // after each batch of list rows; 0 of 0 while the approved counts are
    // still being read and the list's rows made ready (they wait for them).
    using Progress = std::function<void(int done, int total)>;

    // List rows recorded and corrected by one statement, between two
    // progress reports (a fraction of a second of work).
    static constexpr int Batch = 10000;

    static QString noListMessage();

    explicit StocktakeService(QSqlDatabase db);

    // Throws away the previous stocktake (count documents, result, list) and
    // lists every stock row with its book quantity.
    bool buildList(QString *error);

    // Whether a list is waiting for its update (nullopt with *error when the
    // database fails).
    std::optional<bool> hasList(QString *error) const;

    // Runs the update. NoList: the list is empty (never built, or another
    // workstation updated it first); nothing was written.
    Outcome update(Uncounted uncounted, const Progress &progress, QString *error);

private:
    bool lockList(QString *error, DbErrorKind *kind) const;
    bool buildAttempt(QString *error, DbErrorKind *kind) const;
    Outcome updateAttempt(Uncounted uncounted, const Progress &progress, QString *error, DbErrorKind *kind) const;
    bool readCounts(const Progress &progress, QString *error, DbErrorKind *kind) const;
    // Records and corrects the list a batch at a time, each engine its way.
    bool embeddedBatches(Uncounted uncounted, qint64 total, const Progress &progress, QString *error,
                         DbErrorKind *kind) const;
    bool serverBatches(Uncounted uncounted, qint64 total, const Progress &progress, QString *error,
                       DbErrorKind *kind) const;

    QSqlDatabase m_db;
};

} // namespace tevaro
