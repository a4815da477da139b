#include "BackgroundReaders.h"

#include "Connections.h"
#include "Dialect.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <memory>
#include <vector>

namespace tevaro {

namespace {

// What makes two connections under one name the same: a name reused for
// another database must not be served by sessions opened on the old one.
QString signatureOf(const QSqlDatabase &db)
{
    return QStringList{db.driverName(), db.databaseName(), db.hostName(), QString::number(db.port()), db.userName(),
                       db.connectOptions()}
        .join(QChar(0x1f));
}

struct Source
{
    QString name;
    QString signature;
    std::deque<BackgroundReaders::Job> queue;
    std::vector<QThread *> threads;
    int idle = 0; // readers free for the next piece, those still opening included
    bool closing = false;
    QWaitCondition wake;
};

struct Pool
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<Source>> sources;
    QHash<QString, int> opened;
    quint64 serial = 0;
    bool hooked = false;

    ~Pool() { BackgroundReaders::closeAll(); }
};

Pool &pool()
{
    static Pool p;
    return p;
}

bool openReader(QSqlDatabase &db)
{
    QString error;
    return db.open() && Dialect::of(db).configure(db, &error);
}

void serve(const std::shared_ptr<Source> &source, const QString &readerName)
{
    Pool &p = pool();
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source->name, readerName);
        // Opened at once: the session is ready by the time work comes.
        bool ok = db.isValid() && openReader(db);
        bool counted = true; // as idle, by startReader
        for (;;) {
            BackgroundReaders::Job job;
            {
                QMutexLocker lock(&p.mutex);
                if (!counted)
                    ++source->idle;
                while (source->queue.empty() && !source->closing)
                    source->wake.wait(&p.mutex);
                if (source->closing)
                    break;
                --source->idle;
                counted = false;
                job = std::move(source->queue.front());
                source->queue.pop_front();
            }
            // Opened again after a failure or once the server has ended the
            // session (it may be back by the next piece of work).
            if (!ok || !db.isOpen() || Connections::lost(db)) {
                db.close();
                ok = db.isValid() && openReader(db);
                QMutexLocker lock(&p.mutex);
                ++p.opened[source->name];
            }
            job(ok ? &db : nullptr);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(readerName);
}

// Stops a source's threads and waits for them; called without the lock.
void retire(const std::shared_ptr<Source> &source)
{
    Pool &p = pool();
    std::vector<QThread *> threads;
    {
        QMutexLocker lock(&p.mutex);
        source->closing = true;
        source->queue.clear();
        source->wake.wakeAll();
        threads.swap(source->threads);
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
}

} // namespace

namespace {

// The source's entry, made (and a reader started) if it has none; an entry
// left by another database under the same name goes to `stale`. Under the lock.
std::shared_ptr<Source> entry(Pool &p, const QSqlDatabase &source, std::shared_ptr<Source> *stale)
{
    if (!p.hooked && QCoreApplication::instance()) {
        // Sessions and threads end before the application does.
        qAddPostRoutine(&BackgroundReaders::closeAll);
        p.hooked = true;
    }
    const QString name = source.connectionName();
    const QString signature = signatureOf(source);
    std::shared_ptr<Source> s = p.sources.value(name);
    if (s && s->signature != signature) {
        *stale = s;
        s.reset();
    }
    if (!s) {
        s = std::make_shared<Source>();
        s->name = name;
        s->signature = signature;
        p.sources.insert(name, s);
    }
    return s;
}

void startReader(Pool &p, const std::shared_ptr<Source> &s)
{
    // Named apart from the source's prefix: closing a source's family by
    // prefix must not reach a connection another thread owns.
    const QString readerName = QStringLiteral("background-reader/%1/%2").arg(++p.serial).arg(s->name);
    ++s->idle;
    // Counted as the reader starts, not when its session is open: a reader
    // still opening its session is already one of the source's readers.
    ++p.opened[s->name];
    QThread *t = QThread::create([s, readerName] { serve(s, readerName); });
    s->threads.push_back(t);
    t->start(QThread::LowPriority);
}

} // namespace

void BackgroundReaders::prepare(const QSqlDatabase &source)
{
    Pool &p = pool();
    std::shared_ptr<Source> stale;
    {
        QMutexLocker lock(&p.mutex);
        std::shared_ptr<Source> s = entry(p, source, &stale);
        if (s->threads.empty())
            startReader(p, s);
    }
    if (stale)
        retire(stale);
}

void BackgroundReaders::run(const QSqlDatabase &source, Job job)
{
    Pool &p = pool();
    std::shared_ptr<Source> stale;
    {
        QMutexLocker lock(&p.mutex);
        std::shared_ptr<Source> s = entry(p, source, &stale);
        s->queue.push_back(std::move(job));
        if (s->idle >= int(s->queue.size()) || int(s->threads.size()) >= maxPerSource)
            s->wake.wakeOne();
        else
            startReader(p, s);
    }
    if (stale)
        retire(stale);
}

void BackgroundReaders::close(const QString &connectionName)
{
    Pool &p = pool();
    std::shared_ptr<Source> s;
    {
        QMutexLocker lock(&p.mutex);
        s = p.sources.take(connectionName);
    }
    if (s)
        retire(s);
}

void BackgroundReaders::closeAll()
{
    Pool &p = pool();
    QList<std::shared_ptr<Source>> all;
    {
        QMutexLocker lock(&p.mutex);
        all = p.sources.values();
        p.sources.clear();
    }
    for (const auto &s : std::as_const(all))
        retire(s);
}

int BackgroundReaders::opened(const QString &connectionName)
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    return p.opened.value(connectionName);
}

int BackgroundReaders::busy(const QString &connectionName)
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    const std::shared_ptr<Source> s = p.sources.value(connectionName);
    return s ? int(s->threads.size()) - s->idle : 0;
}

} // namespace tevaro
