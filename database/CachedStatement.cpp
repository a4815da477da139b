#include "CachedStatement.h"

#include <QHash>
#include <QObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <unordered_map>
#include <vector>

namespace tevaro {

namespace {

const QString kStoreName = QStringLiteral("tevaro_kept_statements");

// A kept SQLite statement whose compiled program is gone: the driver
// finalises its statements when the connection is closed, so a connection
// closed and opened again in place is seen here.
bool finalised(const QSqlQuery &q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    return h.isValid() && h.metaType().sizeOf() == int(sizeof(void *))
        && *static_cast<const void *const *>(h.constData()) == nullptr;
}

// The server no longer knows a kept statement: the connection was opened
// again in place (a new session), so nothing it kept is there.
bool statementGone(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("26000");
}

// The server refuses a kept statement whose tables were changed so that its
// rows would come in other types ("cached plan must not change result
// type"): prepared afresh, the same text reads the tables as they are now.
bool planOutdated(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("0A000")
        && e.databaseText().contains(QLatin1String("cached plan"));
}

// Inside a transaction the refusal has ended it: nothing runs until it is
// rolled back, and then the act runs again on fresh statements.
bool transactionFailed(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("25P02");
}

// The statements one connection keeps. A child of the connection's driver, so
// that a driver destroyed without forget() takes them along.
class StatementStore final : public QObject
{
public:
    explicit StatementStore(QSqlDriver *driver) : QObject(driver)
    {
        setObjectName(kStoreName);
    }

    static StatementStore *of(const QSqlDatabase &db, bool create)
    {
        QSqlDriver *driver = db.driver();
        if (!driver || !driver->isOpen())
            return nullptr;
        auto *store = dynamic_cast<StatementStore *>(driver->findChild<QObject *>(kStoreName, Qt::FindDirectChildrenOnly));
        if (!store && create)
            store = new StatementStore(driver);
        return store;
    }

    std::unique_ptr<QSqlQuery> take(const QString &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        std::unique_ptr<QSqlQuery> q = std::move(it->second.query);
        m_entries.erase(it);
        return q;
    }

    void put(const QString &key, std::unique_ptr<QSqlQuery> q)
    {
        if (m_entries.count(key))
            return; // another handle gave the same text back first: one is enough
        if (m_entries.size() >= CachedStatement::Capacity) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse)
                    oldest = it;
            discard(std::move(oldest->second.query));
            m_entries.erase(oldest);
        }
        m_entries.emplace(key, Entry{std::move(q), ++m_clock});
    }

    int size() const { return int(m_entries.size()); }
    void clear()
    {
        for (auto &e : m_entries)
            discard(std::move(e.second.query));
        m_entries.clear();
    }

    // A statement let go inside a transaction waits for its end: the server
    // refuses to free it while the transaction is failed, and would keep it
    // until the session ends.
    void discard(std::unique_ptr<QSqlQuery> q)
    {
        if (q && m_inTransaction)
            m_waiting.push_back(std::move(q));
    }
    void setInTransaction(bool in)
    {
        m_inTransaction = in;
        m_failure = QSqlError();
        if (!in)
            m_waiting.clear();
    }
    // The first statement that failed in the open transaction.
    void noteFailure(const QSqlError &e)
    {
        if (m_inTransaction && !m_failure.isValid())
            m_failure = e;
    }
    const QSqlError &failure() const { return m_failure; }

private:
    struct Entry
    {
        std::unique_ptr<QSqlQuery> query;
        quint64 lastUse = 0;
    };
    std::unordered_map<QString, Entry> m_entries;
    quint64 m_clock = 0;
    bool m_inTransaction = false;
    QSqlError m_failure;
    std::vector<std::unique_ptr<QSqlQuery>> m_waiting;
};

} // namespace

CachedStatement::CachedStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly)
    : m_db(db), m_sql(sql), m_forwardOnly(forwardOnly)
{
    const QString key = (forwardOnly ? QLatin1Char('F') : QLatin1Char('S')) + sql;
    if (StatementStore *store = StatementStore::of(m_db, true)) {
        m_query = store->take(key);
        if (m_query && finalised(*m_query)) {
            store->clear(); // closed and opened again: all of them are gone
            store->discard(std::move(m_query));
        }
    }
    m_reused = bool(m_query);
    if (!m_query)
        prepare();
}

void CachedStatement::prepare()
{
    m_query = std::make_unique<QSqlQuery>(m_db);
    m_query->setForwardOnly(m_forwardOnly);
    m_prepared = m_query->prepare(m_sql);
}

CachedStatement::~CachedStatement()
{
    // A statement that failed is let go: whatever the failure left behind in
    // it (or in the server's copy) does not reach the next use.
    StatementStore *store = StatementStore::of(m_db, false);
    if (!m_prepared || m_failed) {
        if (store)
            store->discard(std::move(m_query));
        return;
    }
    m_query->finish();
    if (store)
        store->put((m_forwardOnly ? QLatin1Char('F') : QLatin1Char('S')) + m_sql, std::move(m_query));
}

bool CachedStatement::exec(const QVariantList &params)
{
    const auto run = [&] {
        if (!m_prepared)
            return false;
        for (int i = 0; i < params.size(); ++i)
            m_query->bindValue(i, params[i]);
        return m_query->exec();
    };
    if (run())
        return true;
    if (m_reused && (statementGone(m_query->lastError()) || planOutdated(m_query->lastError()))) {
        // What else was kept is as outdated as this one.
        if (StatementStore *store = StatementStore::of(m_db, false))
            store->clear();
        m_reused = false;
        std::unique_ptr<QSqlQuery> refused = std::move(m_query);
        prepare();
        if (run()) {
            if (StatementStore *store = StatementStore::of(m_db, false))
                store->discard(std::move(refused));
            return true;
        }
        if (transactionFailed(m_query->lastError()))
            std::swap(m_query, refused); // the first refusal tells why
        if (StatementStore *store = StatementStore::of(m_db, false))
            store->discard(std::move(refused));
    }
    m_failed = true;
    if (StatementStore *store = StatementStore::of(m_db, false))
        store->noteFailure(m_query->lastError());
    return false;
}

void CachedStatement::forget(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (QSqlDriver *driver = db.driver())
        delete driver->findChild<QObject *>(kStoreName, Qt::FindDirectChildrenOnly);
}

void CachedStatement::transactionBegun(const QSqlDatabase &db)
{
    if (StatementStore *store = StatementStore::of(db, true))
        store->setInTransaction(true);
}

void CachedStatement::transactionEnded(const QSqlDatabase &db)
{
    if (StatementStore *store = StatementStore::of(db, false))
        store->setInTransaction(false);
}

QSqlError CachedStatement::failureInTransaction(const QSqlDatabase &db)
{
    const StatementStore *store = StatementStore::of(db, false);
    return store ? store->failure() : QSqlError();
}

int CachedStatement::keptCount(const QSqlDatabase &db)
{
    const StatementStore *store = StatementStore::of(db, false);
    return store ? store->size() : 0;
}

} // namespace tevaro
