#include "BlockCounter.h"

#include "BackgroundReaders.h"
#include "BlockQuerySql.h"
#include "DbError.h"
#include "StatementCancel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace tevaro {

struct BlockCounter::Mailbox
{
    struct Running
    {
        int generation;
        StatementCancel *cancel;
    };
    // Under the mutex: the counter (nullptr once gone), the generation last
    // asked for (-1: none wanted), and the counts running on readers now (one
    // overtaken may still be ending beside the one that overtook it).
    QMutex mutex;
    BlockCounter *counter = nullptr;
    int wanted = -1;
    QList<Running> running;

    void want(int generation)
    {
        QMutexLocker lock(&mutex);
        wanted = generation;
    }
};

// Stops the count a reader is running when its answer is no longer wanted,
// so the reader's connection is free at once for the next count instead of
// going through millions of rows for no one.
void BlockCounter::cancelUnwanted(const std::shared_ptr<Mailbox> &box)
{
    QMutexLocker lock(&box->mutex);
    bool stopping = false;
    for (const Mailbox::Running &r : std::as_const(box->running))
        if (r.generation != box->wanted) {
            r.cancel->cancel();
            stopping = true;
        }
    if (!stopping)
        return;
    // A request that reached the reader just before its statement began is
    // lost: asked again for as long as the count still runs.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(100, app, [weak = std::weak_ptr<Mailbox>(box)] {
            if (const std::shared_ptr<Mailbox> again = weak.lock())
                cancelUnwanted(again);
        });
}

BlockCounter::BlockCounter(const BlockQuerySql &sql, QString *error) : m_sql(sql), m_error(error)
{
}

BlockCounter::~BlockCounter()
{
    if (m_mailbox) {
        {
            QMutexLocker lock(&m_mailbox->mutex);
            m_mailbox->counter = nullptr;
            m_mailbox->wanted = -1;
        }
        cancelUnwanted(m_mailbox);
    }
}

void BlockCounter::setSumFields(const QStringList &fields)
{
    m_sumFields.clear();
    for (const QString &f : fields)
        m_sumFields << f.toLower();
    m_sumsKnown = m_sumFields.isEmpty();
}

std::optional<Decimal> BlockCounter::summed(const QString &field, int scale) const
{
    if (!m_sumsKnown || !m_sumFields.contains(field.toLower()))
        return std::nullopt;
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
    ++m_generation;
    if (m_mailbox) {
        m_mailbox->want(m_generation);
        cancelUnwanted(m_mailbox);
    }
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
        const int i = int(fields.indexOf(f));
        if (i < 0) {
            countNow(); // a summed column not read with the rows
            return;
        }
        std::optional<Decimal> total;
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
    const int generation = m_generation;
    if (!m_mailbox) {
        m_mailbox = std::make_shared<Mailbox>();
        m_mailbox->counter = this;
    }
    m_mailbox->want(generation);
    // On a reader's own connection, kept open for the next count.
    BackgroundReaders::run(m_sql.db(), [sql, params, generation, box = m_mailbox](QSqlDatabase *db) {
        countOnReader(box, db, generation, sql, params);
    });
}

void BlockCounter::countOnReader(const std::shared_ptr<Mailbox> &box, QSqlDatabase *db, int generation,
                                 const QString &sql, const QVariantList &params)
{
    qint64 rows = -1;
    QVariantList sums;
    if (db) {
        StatementCancel cancel(*db);
        {
            QMutexLocker lock(&box->mutex);
            if (box->wanted != generation)
                return; // asked again since, or the counter is gone: not worth running
            box->running.append({generation, &cancel});
        }
        {
            QSqlQuery q(*db);
            if (BlockQuerySql::run(q, sql, params) && q.next()) {
                rows = q.value(0).toLongLong();
                for (int i = 1; i < q.record().count(); ++i)
                    sums << q.value(i);
            }
        }
        QMutexLocker lock(&box->mutex);
        box->running.removeIf([&](const Mailbox::Running &r) { return r.cancel == &cancel; });
    }
    // Posted under the lock the destructor takes, so never to a counter gone.
    QMutexLocker lock(&box->mutex);
    if (box->counter)
        QMetaObject::invokeMethod(box->counter, "deliver", Qt::QueuedConnection, Q_ARG(int, generation),
                                  Q_ARG(qint64, rows), Q_ARG(QVariantList, sums));
}

void BlockCounter::deliver(int generation, qint64 rows, const QVariantList &sums)
{
    if (generation != m_generation)
        return;
    const bool taken = !m_sumsKnown && rows >= 0 && sums.size() == m_sumFields.size();
    if (taken) {
        for (int i = 0; i < m_sumFields.size(); ++i)
            m_sums.insert(m_sumFields[i], sums[i]);
        m_sumsKnown = true;
    }
    Q_EMIT arrived(rows, taken);
}

} // namespace tevaro
