#pragma once

#include "DatabaseArranged.h"
#include "Decimal.h"
#include "KeysetOrder.h"
#include "QueryRowsModel.h"

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QList>
#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <optional>

class QSqlQuery;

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
class BlockQueryModel : public QAbstractTableModel, public DatabaseArranged
{
    Q_OBJECT
public:
    using Column = QueryRowsModel::Column;

    struct Source
    {
        QString from;                       // table, view, or "(SELECT …) q" from our own text
        QVariantList fromParams;            // values of the '?' in `from`
        QStringList fields;                 // columns read; empty: all ("*")
        QStringList keyColumns;             // unique and never NULL: the tie-break (but see below)
        // The key columns may hold NULLs (a grouped result's grouping
        // columns): ordered and compared as any column.
        bool keyMayBeNull = false;
        // Rows without a key of their own: the key columns are every column
        // read, and identical rows may repeat. A block that follows a cached
        // one starts at its last row and passes over the repeats of it that
        // block holds; locating finds the first of identical rows.
        bool rowsRepeat = false;
        QString where;                      // fixed condition with '?' placeholders
        QVariantList whereParams;
        QList<KeysetOrder::Term> order;     // the order before any sort by the user
        // A table holding exactly one row per row of `from` (a view that only
        // adds names by LEFT JOINs on unique keys, say): unfiltered counts are
        // taken there, without the joins. Empty: counts use `from`.
        QString countFrom;
        // The same rows read more cheaply, taking the same '?' values as
        // `from`: without what only their order needs (the row numbers of a
        // source without a key), or without tables `from` joins only for
        // their names (joined by their key on a column whose foreign key
        // makes the row certain). Counts, sums, distinct texts and groups are
        // read there whenever it has every column they and the header filters
        // name; `where` and the filter must name only its columns. Empty:
        // they read `from`.
        QString aggregateFrom;
    };

    explicit BlockQueryModel(QList<Column> columns, QObject *parent = nullptr);
    ~BlockQueryModel() override;

    // Rows per block (default 256) and blocks kept (default 8); set before use.
    void setBlockSize(int rows);
    void setMaxBlocks(int blocks);
    int blockSize() const { return m_blockSize; }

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
    bool areSumsKnown() const { return m_sumsKnown; }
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
    bool setSource(const QSqlDatabase &db, Source source, bool keepArrangement = false);
    const Source &source() const { return m_source; }
    const QList<Column> &columns() const { return m_columns; }
    // An extra condition (with '?' placeholders, values bound); empty: none.
    bool setFilter(const QString &condition, const QVariantList &params = {});
    // Sorts by these terms (key appended as tie-break). Also reached through
    // sort(), which a view with sorting enabled calls on header clicks.
    bool setOrder(const QList<KeysetOrder::Term> &terms);
    const KeysetOrder &order() const { return m_order; }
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

private Q_SLOTS:
    void countArrived(int generation, qint64 rows, const QVariantList &sums);

private:
    struct Block
    {
        QVector<QVariantList> rows;
        quint64 used = 0;
    };
    // FROM and WHERE (with the filter) and their values, shared by every query.
    QString fromWhere(QVariantList *params, const QString &extra = {}, const QVariantList &extraParams = {}) const;
    // fromWhere() over the source's aggregateFrom when it has these fields
    // and the header filters' columns, else over `from`.
    QString aggregateFromWhere(QVariantList *params, const QStringList &fields = {}) const;
    bool aggregateHas(const QStringList &fields) const;
    QString fromWhere(const QString &from, QVariantList *params, const QString &extra,
                      const QVariantList &extraParams) const;
    const Block *block(int index) const;
    bool loadBlock(int index) const;
    // Forgets every row read and the reader under way (within a model reset).
    void dropRowsHeld();
    // The condition (and rows to pass over) that reads on after `previous`, a
    // full block: rows after its last row, or where rows repeat, from its last
    // row on past the repeats of it the block holds. False where it cannot
    // (an order column not read, a block of one row repeated).
    bool continueAfter(const Block &previous, QString *condition, QVariantList *params, int *skip) const;
    // Runs one block's query and reads its rows, marked the newest.
    // `kept`: the statement's text is the same for the next block (keyset), so it is kept prepared.
    bool readBlock(const QString &sql, const QVariantList &params, Block *out, bool kept = false) const;
    void evict() const;
    // The cached values of a row, read with its block (of the result, or of
    // its group when it lies in a large group) when not cached; nullptr past
    // the end or on error.
    const QVariantList *rowAt(int row) const;
    const Block *spanBlock(int span, int index) const;
    void noteFields(const QSqlRecord &record) const;
    bool count();
    QString countSql(QVariantList *params) const;
    // The count of the source's rows (and the sums), read now on the model's connection.
    std::optional<int> countNow();
    // The sums taken from the rows in hand when the first block holds them all.
    void sumRowsInHand();
    bool readFromScan(int index, QVector<QVariantList> *rows) const;
    void startBackgroundCount();
    void fail(const QString &text) const;
    // The condition of the header filters (without the one of `skipColumn`).
    QString columnFilters(const QHash<int, QString> &filters, int skipColumn, QVariantList *params) const;

    QSqlDatabase m_db;
    Source m_source;
    QList<Column> m_columns;
    QString m_filter;
    QVariantList m_filterParams;
    QList<KeysetOrder::Term> m_arrangedOrder; // from arrange(); empty: the source's
    QString m_headerFilter;              // from arrange()
    QVariantList m_headerFilterParams;
    QStringList m_headerFilterFields;    // the columns it names
    mutable QStringList m_aggregateColumns; // of aggregateFrom, lower case, read once
    mutable QString m_aggregateColumnsOf;
    KeysetOrder m_order;
    int m_rowCount = 0;
    bool m_countLater = false;
    bool m_countFromGroups = false; // the next count comes with groups()
    bool m_grouped = false;         // arranged for groups: a kept arrangement counts by them too
    bool m_countKnown = true;
    int m_countGeneration = 0;
    // Where a background count delivers: emptied when the model goes, so a
    // count still running neither reaches it nor holds its destruction up.
    struct CountMailbox;
    std::shared_ptr<CountMailbox> m_countMailbox;
    QStringList m_sumFields;
    QHash<QString, QVariant> m_sums; // by lower-case field
    bool m_sumsKnown = true;
    mutable std::unique_ptr<QSqlQuery> m_scan; // of a SequentialRead
    mutable int m_scanNext = -1;               // the block the scan reads next
    int m_blockSize = 256;
    int m_maxBlocks = 8;
    mutable QStringList m_fields;       // lower case, as read
    mutable QVector<int> m_orderIndex;  // field index of each order column
    mutable QHash<int, Block> m_blocks;
    // After groups(): each group's first row and values. Rows of a group of a
    // block or more are read within the group (its values bound), which an
    // index serves, instead of counting off the whole result to reach them.
    struct Span
    {
        qint64 first = 0;
        qint64 rows = 0;
        QVariantList values;
    };
    QList<Span> m_spans;
    QVector<qint64> m_spanFirst;
    QStringList m_spanFields;
    mutable QHash<qint64, Block> m_spanBlocks; // by span << 32 | block within it
    mutable quint64 m_tick = 0;
    mutable QString m_error;
};

} // namespace tevaro
