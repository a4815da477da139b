#pragma once

#include "BlockCounter.h"
#include "BlockQuerySql.h"
#include "BlockReader.h"
#include "BlockSource.h"
#include "ComputedRows.h"
#include "DatabaseArranged.h"
#include "Decimal.h"
#include "KeyPositions.h"
#include "KeysetOrder.h"
#include "QueryRowsModel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tevaro {

// A read-only grid model over a row source of any size that fetches rows in
// blocks as the view asks for them (a row cache and a row loader): opening
// costs one COUNT, a view showing 30 rows reads one block, and memory stays
// bounded by the blocks kept, however many rows the source has.
//
// Everything is done by the database: the order (the sort column, then the
// key as tie-break, so the order is total and no row is read twice or
// skipped), the filter (a bound WHERE on top of the source's own), the row
// count and the footer sums (aggregate queries over the same filter). A block
// that follows a cached block is read by keyset (rows after that block's last
// row); any other block by OFFSET.
//
// Use:
//     BlockQueryModel m(columns);                  // columns shown (QueryRowsModel's)
//     BlockQueryModel::Source s;
//     s.from = "SPDA";                              // table or view (our descriptors)
//     s.keyColumns = {"code"};                      // unique, not NULL
//     s.where = "sybz = ?"; s.whereParams = {1};    // fixed condition, bound
//     s.order = {{"code"}};                         // default order before the key
//     m.setSource(db, s);                           // counts, reads no row yet
//     m.setFilter("name LIKE ? ESCAPE '\\'", {p});  // narrows; count read again
//     view->setModel(&m); view->setSortingEnabled(true);  // header clicks sort in SQL
//     int row = m.locate("code", "12", true);       // first row in the shown order
//     std::optional<Decimal> total = m.sum("zje");  // over the filtered rows
//
// Every change of source, filter or order resets the model. reload() reads
// the count again and drops the cache (after a write elsewhere).
//
// The model wires its parts and keeps the view's contract (resets, rows
// growing as the count comes): BlockQuerySql writes the statements,
// BlockReader reads blocks into a BlockCache, KeyPositions finds rows by key
// or text, BlockCounter counts and sums.
class BlockQueryModel : public QAbstractTableModel, public DatabaseArranged
{
    Q_OBJECT
public:
    using Column = QueryRowsModel::Column;
    using Source = BlockSource;

    explicit BlockQueryModel(QList<Column> columns, QObject *parent = nullptr);
    ~BlockQueryModel() override;

    // Rows per block, unless a caller has a reason for another size: a
    // screenful several times over, so a view scrolls a while on one read.
    static constexpr int DefaultBlockSize = 256;
    // Rows per block of a list that opens with its window and shows a dozen
    // rows (a drop-down, a find dialog): its first read stays small, as the
    // window waits for it.
    static constexpr int ListBlockSize = 64;
    // Rows per block and blocks kept (default 8); set before use.
    void setBlockSize(int rows);
    void setMaxBlocks(int blocks);
    int blockSize() const { return m_reader.blockSize(); }

    // For sources of millions of rows, whose COUNT takes longer than a user
    // should wait: the first block is shown at once, the count runs on a
    // connection of its own in a thread, the view fetches a block more when
    // it reaches the last row read meanwhile, and the rows grow to the count
    // when it arrives (countKnown()). Set before setSource().
    void setCountInBackground(bool later);
    bool isCountKnown() const { return m_countKnown; }
    // The count now, on this thread, when it is not known yet.
    bool waitForCount();

    // Columns whose SUM comes with the count, in the same aggregate query
    // (in the background too): summed() answers from it. Set before setSource().
    void setSums(const QStringList &fields);
    bool areSumsKnown() const { return m_counter.sumsKnown(); }
    // The SUM of a column set by setSums(), rounded to `scale`; nullopt while
    // it has not arrived (or on error).
    std::optional<Decimal> summed(const QString &field, int scale = 4) const;

    // Reads the rows in order through one forward-only query while it lives,
    // instead of a query per block, for a reader going through every row
    // (export, printing): blocks are still kept as few as before. A block
    // asked for out of turn, or after the query ends early, is read as usual.
    class SequentialRead
    {
    public:
        explicit SequentialRead(const BlockQueryModel &model);
        ~SequentialRead();
        SequentialRead(const SequentialRead &) = delete;
        SequentialRead &operator=(const SequentialRead &) = delete;

    private:
        const BlockQueryModel &m_model;
    };

    // Sets the source and the default order, drops any filter, counts the rows.
    // Keeping the arrangement, the sort and header filters a grid set through
    // arrange() stay (the same columns over a new condition, say).
    // A source to compute once (Source::computeOnce) is computed here, into
    // a table of this connection that every later read, count and sum goes
    // to; the result before is dropped.
    bool setSource(const QSqlDatabase &db, Source source, bool keepArrangement = false);
    // The rows read: the source set, or the table its rows were computed into.
    const Source &source() const { return m_sql.source(); }
    // The source as set.
    const Source &givenSource() const { return m_given; }
    const QList<Column> &columns() const { return m_columns; }
    // An extra condition (with '?' placeholders, values bound); empty: none.
    bool setFilter(const QString &condition, const QVariantList &params = {});
    // Sorts by these terms (key appended as tie-break). Also reached through
    // sort(), which a view with sorting enabled calls on header clicks.
    bool setOrder(const QList<KeysetOrder::Term> &terms);
    const KeysetOrder &order() const { return m_sql.order(); }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The count read again and every cached block dropped.
    bool reload();

    // A grid proxy's sort columns and header filters, done by the database
    // (see DatabaseArranged); the filters join the one set by setFilter().
    bool arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters) override;
    // At most 10,000 texts: a drop-down of more helps no one.
    QStringList distinctShownTexts(int column, const QHash<int, QString> &filters) const override;
    // Groups by one GROUP BY over the filtered rows (see DatabaseArranged);
    // the row count becomes known from it.
    bool groupsInDatabase() const override { return true; }
    bool arrangeForGroups(const SortColumns &sort, const QHash<int, QString> &filters) override;
    std::optional<QList<Group>> groups(const SortColumns &columns, const QList<int> &sumColumns) override;

    QString lastError() const { return m_error; }

    // Values of a row (read with its block when not cached; NULL past the end).
    QVariant value(int row, const QString &field) const;
    QVariantMap rowValues(int row) const;
    QVariantList keyAt(int row) const;
    // Position of the row with this key under the current order and filter; -1 if absent.
    int rowOfKey(const QVariantList &key) const;
    // First row in the current order whose field equals (or, `prefix`, begins
    // with) the text, without regard to case; -1 when none does.
    int locate(const QString &field, const QString &text, bool prefix = false) const;
    // SUM of a column over the filtered rows, by the database, rounded to
    // `scale` (the column's; SQLite adds its REAL values as doubles); nullopt
    // on error, 0 without rows.
    std::optional<Decimal> sum(const QString &field, int scale = 4) const;
    // Rows held in the cache now (at most blockSize × blocks kept).
    int cachedRows() const;
    // Index of a field among those read (reads the first block when none is yet); -1 if absent.
    int fieldIndex(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

Q_SIGNALS:
    void countKnown(int rows);
    // The sums of setSums() arrived (with or after the count).
    void sumsKnown();

private:
    // The count (or the sums) under way arrived.
    void countArrived(qint64 rows, bool sums);
    // Rows as many as `rows` now that more are known to be there.
    void growTo(qint64 rows);
    bool count();
    // Reads the first block while the count runs in the background: fewer
    // rows than a block are all the rows, and the count is then dropped.
    bool countByFirstBlock();

    QList<Column> m_columns;
    mutable QString m_error; // the last failure, told by the parts too
    Source m_given;
    // Declared before the parts that read it, so it is dropped after them.
    ComputedRows m_computed;
    BlockQuerySql m_sql;
    mutable BlockReader m_reader;
    // The field index of each column, for the fields of m_columnFieldsOf.
    mutable QList<int> m_columnFields;
    mutable quint64 m_columnFieldsOf = ~quint64(0);
    KeyPositions m_positions;
    BlockCounter m_counter;
    QList<KeysetOrder::Term> m_arrangedOrder; // from arrange(); empty: the source's
    int m_rowCount = 0;
    bool m_countLater = false;
    bool m_countFromGroups = false; // the next count comes with groups()
    bool m_grouped = false;         // arranged for groups: a kept arrangement counts by them too
    bool m_countKnown = true;
};

} // namespace tevaro
