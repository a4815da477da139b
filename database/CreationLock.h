#pragma once

#include "Backend.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QLockFile;

namespace tevaro {

// One creation of an account-set name at a time, across processes and
// workstations: a lock file in the data folder on the embedded engine, an
// advisory lock of the catalog session on the server. Either goes with a
// process that dies, so a killed creation never blocks the name for good.
// Held from construction (when taken) to destruction.
class CreationLock
{
public:
    // `catalog`: the server's catalog session (unused on the embedded engine).
    CreationLock(Backend backend, const QString &dataDir, QSqlDatabase catalog, const QString &name);
    ~CreationLock();
    CreationLock(const CreationLock &) = delete;
    CreationLock &operator=(const CreationLock &) = delete;

    enum class State { Held, HeldElsewhere, Failed };
    State state() const { return m_state; }

private:
    QSqlDatabase m_catalog;
    QString m_name;
    std::unique_ptr<QLockFile> m_file;
    State m_state = State::Failed;
};

} // namespace tevaro
