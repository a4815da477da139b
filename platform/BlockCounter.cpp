/*
 * Counts the rows of a block query and holds the sums of chosen fields. The count runs either at
 * once on the query's own connection or on a background reader's connection, with the answer sent
 * back through a queued call to deliver. A generation number, raised by restart and drop, marks
 * which request is current. A shared Mailbox outlives the counter, so a late background job can
 * see that the counter is gone or was asked again and drop its answer.
 */
#include "BlockCounter.h"

#include "BackgroundReaders.h"
#include "BlockQuerySql.h"
#include "DbError.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace tevaro {

// Shared by the counter and every job it started; the mutex guards counter, while wanted is atomic
// so a job can check it without locking.
struct BlockCounter::Mailbox
{
    QMutex mutex;
    BlockCounter *counter = nullptr; // under mutex
    std::atomic<int> wanted{-1};     // the generation last asked for; -1: none wanted
};

BlockCounter::BlockCounter(const BlockQuerySql &sql, QString *error) : m_sql(sql), m_error(error)
{
}

BlockCounter::~BlockCounter()
{
    if (m_mailbox) {
        // Under the lock, a job already holding it finishes its post first, and any job after it
        // finds no counter; setting wanted to -1 makes jobs not yet begun return at once.
        QMutexLocker lock(&m_mailbox->mutex);
        m_mailbox->counter = nullptr;
        m_mailbox->wanted = -1;
    }
}

void BlockCounter::setSumFields(const QStringList &fields)
{
    m_sumFields.clear();
    for (const QString &f : fields)
        m_sumFields << f.toLower();
    // With no fields to sum, the sums count as known from the start.
    m_sumsKnown = m_sumFields.isEmpty();
}

std::optional<Decimal> BlockCounter::summed(const QString &field, int scale) const
{
    if (!m_sumsKnown || !m_sumFields.contains(field.toLower()))
        return std::nullopt;
    // A NULL sum (no rows, or only NULL values) reads as zero.
    return Decimal::fromVariant(m_sums.value(field.toLower())).value_or(Decimal(0)).rounded(scale);
}

void BlockCounter::restart()
{
    m_sums.clear();
    m_sumsKnown = m_sumFields.isEmpty();
    drop();
}

void BlockCounter::drop()
{
    // An answer carrying an older generation is then ignored by deliver, and a job not yet begun
    // skips its query.
    ++m_generation;
    if (m_mailbox)
        m_mailbox->wanted = m_generation;
}

std::optional<int> BlockCounter::countNow()
{
    QVariantList params;
    const QString sql = m_sql.count(m_sumFields, &params);
    QSqlQuery q(m_sql.db());
    if (!BlockQuerySql::run(q, sql, params) || !q.next()) {
        *m_error = errorText(q.lastError());
        return std::nullopt;
    }
    m_sums.clear();
    // The sums follow COUNT(*) in the select, so field i is column i + 1.
    for (int i = 0; i < m_sumFields.size(); ++i)
        m_sums.insert(m_sumFields[i], q.value(i + 1));
    m_sumsKnown = true;
    return q.value(0).toInt();
}

void BlockCounter::sumRows(const QList<QVariantList> &rows, const QStringList &fields)
{
    // Adding up the rows in hand spares a query over the source (which may
    // be a costly grouping).
    for (const QString &f : m_sumFields) {
        // m_sumFields are lowercase and indexOf matches case, so `fields` must be lowercase to be
        // found.
        const int i = int(fields.indexOf(f));
        if (i < 0) {
            countNow(); // a summed column not read with the rows
            return;
        }
        std::optional<Decimal> total;
        // NULLs are skipped: values 2, NULL and 3 give 5, and a column of only NULLs stays an
        // invalid QVariant, as SQL SUM gives.
        for (const QVariantList &row : rows)
            if (const std::optional<Decimal> v = Decimal::fromVariant(row.value(i)))
                total = total ? *total + *v : *v;
        m_sums.insert(f, total ? QVariant::fromValue(*total) : QVariant());
    }
    m_sumsKnown = true;
}

void BlockCounter::takeSums(const QVariantList &sums)
{
    m_sums.clear();
    for (int i = 0; i < m_sumFields.size(); ++i)
        m_sums.insert(m_sumFields[i], sums.value(i));
    m_sumsKnown = true;
}

void BlockCounter::start()
{
    QVariantList params;
    const QString sql = m_sql.count(m_sumFields, &params);
    // Taken by value: a later drop raises m_generation and makes this job's answer stale.
    const int generation = m_generation;
    if (!m_mailbox) {
        m_mailbox = std::make_shared<Mailbox>();
        m_mailbox->counter = this;
    }
    m_mailbox->wanted = generation;
    // On a reader's own connection, kept open for the next count.
    BackgroundReaders::run(m_sql.db(), [sql, params, generation, box = m_mailbox](QSqlDatabase *db) {
        if (box->wanted.load() != generation)
            return; // asked again since, or the counter is gone: not worth running
        qint64 rows = -1;
        QVariantList sums;
        if (db) {
            QSqlQuery q(*db);
            if (BlockQuerySql::run(q, sql, params) && q.next()) {
                rows = q.value(0).toLongLong();
                for (int i = 1; i < q.record().count(); ++i)
                    sums << q.value(i);
            }
        }
        // Posted under the lock the destructor takes, so never to a counter gone.
        QMutexLocker lock(&box->mutex);
        if (box->counter)
            QMetaObject::invokeMethod(box->counter, "deliver", Qt::QueuedConnection, Q_ARG(int, generation),
                                      Q_ARG(qint64, rows), Q_ARG(QVariantList, sums));
    });
}

void BlockCounter::deliver(int generation, qint64 rows, const QVariantList &sums)
{
    if (generation != m_generation)
        return;
    // Sums are taken only when none are known yet and the query succeeded with one value per
    // field; rows of -1 means the background count failed.
    const bool taken = !m_sumsKnown && rows >= 0 && sums.size() == m_sumFields.size();
    if (taken) {
        for (int i = 0; i < m_sumFields.size(); ++i)
            m_sums.insert(m_sumFields[i], sums[i]);
        m_sumsKnown = true;
    }
    // Receivers get the row count, or -1 on failure, and whether the sums came with it.
    Q_EMIT arrived(rows, taken);
}

} // namespace tevaro
