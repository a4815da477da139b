#pragma once

#include "Decimal.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace tevaro {

class BlockQuerySql;

// The row count and the footer sums of a block model's rows, in one
// aggregate query: on the model's connection now, or on a background
// reader's connection (database/BackgroundReaders) while the first rows are
// shown. A count no longer wanted (the rows changed since, or the model
// went) never delivers, and is stopped where it runs.
class BlockCounter : public QObject
{
    Q_OBJECT
public:
    // Failures are told in *error.
    BlockCounter(const BlockQuerySql &sql, QString *error);
    ~BlockCounter() override;

    // Columns whose SUM comes with the count.
    void setSumFields(const QStringList &fields);
    const QStringList &sumFields() const { return m_sumFields; }
    bool sumsKnown() const { return m_sumsKnown; }
    // The SUM of a summed column rounded to `scale`; nullopt while unknown.
    std::optional<Decimal> summed(const QString &field, int scale) const;

    // The rows changed: the sums are forgotten and a count under way dropped.
    void restart();
    // The count under way is no longer wanted (its answer is had otherwise).
    void drop();
    // Counts (and sums) now on the model's connection; nullopt on error.
    std::optional<int> countNow();
    // Counts (and sums) on a background reader's connection: arrived() follows.
    void start();
    // The sums from rows in hand (all the rows there are), `fields` naming
    // their values; counted now when a summed column is not among them.
    void sumRows(const QList<QVariantList> &rows, const QStringList &fields);
    // The sums taken elsewhere (with the groups), in sumFields() order.
    void takeSums(const QVariantList &sums);

Q_SIGNALS:
    // The count under way arrived (rows < 0: it failed); `sums`: its sums were taken.
    void arrived(qint64 rows, bool sums);

private Q_SLOTS:
    void deliver(int generation, qint64 rows, const QVariantList &sums);

private:
    // Where a background count delivers (shared with the reader running it).
    struct Mailbox;
    static void cancelUnwanted(const std::shared_ptr<Mailbox> &box);
    // A count's work on a reader's connection (nullptr: it could not be opened).
    static void countOnReader(const std::shared_ptr<Mailbox> &box, QSqlDatabase *db, int generation,
                              const QString &sql, const QVariantList &params);

    const BlockQuerySql &m_sql;
    QString *m_error;
    QStringList m_sumFields;         // lower case
    QHash<QString, QVariant> m_sums; // by lower-case field
    bool m_sumsKnown = true;
    int m_generation = 0;
    // Where a background count delivers: emptied when the counter goes, so
    // a count still running neither reaches it nor holds its destruction up.
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace tevaro
