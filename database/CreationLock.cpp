#include "CreationLock.h"

#include <QLockFile>
#include <QSqlQuery>

namespace tevaro {

namespace {

// The first key of the server's two-key advisory locks taken for creations;
// the second is the hash of the name.
constexpr int kCreationLockClass = 0x74760001;

// A creation takes seconds; a lock file older than this was left by a
// process on another machine that died while creating.
constexpr int kStaleLockMs = 10 * 60 * 1000;

} // namespace

CreationLock::CreationLock(Backend backend, const QString &dataDir, QSqlDatabase catalog, const QString &name)
    : m_name(name)
{
    if (backend == Backend::Sqlite) {
        m_file = std::make_unique<QLockFile>(dataDir + QLatin1Char('/') + name + QLatin1String(".db.lock"));
        m_file->setStaleLockTime(kStaleLockMs);
        if (m_file->tryLock(0))
            m_state = State::Held;
        else
            m_state = m_file->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Failed;
        return;
    }
    QSqlQuery q(catalog);
    q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, hashtext(?))"));
    q.addBindValue(kCreationLockClass);
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return;
    m_state = q.value(0).toBool() ? State::Held : State::HeldElsewhere;
    if (m_state == State::Held)
        m_catalog = catalog;
}

CreationLock::~CreationLock()
{
    if (m_state != State::Held)
        return;
    if (m_file) {
        m_file->unlock();
        return;
    }
    // A session that was lost took its lock with it.
    QSqlQuery q(m_catalog);
    q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, hashtext(?))"));
    q.addBindValue(kCreationLockClass);
    q.addBindValue(m_name);
    q.exec();
}

} // namespace tevaro
