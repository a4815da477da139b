#pragma once

#include <QString>
#include <QStringList>

namespace tevaro {

// Looks at a file of the embedded engine before anything works in it.
//
// The engine's locks are POSIX locks, held per process: closing any
// descriptor of a database file, however it was opened, drops every lock the
// process holds on it, and another program (a till) may then take the file
// for its own and delete the log under this process's connections. So the
// file is never opened here but through the engine, whose file layer keeps a
// descriptor open as long as another connection of the process holds a lock.
//
// Looking writes nothing into the file nor beside it: a file in log mode that
// nobody has open (no log beside it) is read as it lies, without locks, so
// no log or shared-memory file is made for it.
class SqliteFileCheck
{
public:
    enum class Verdict {
        AccountSet,    // holds every table of an account set and reads whole
        Empty,         // no byte at all
        NotDatabase,   // no file of the engine
        NotAccountSet, // a database, but not an account set
        Damaged,       // the engine finds it corrupt
        Busy,          // locked by another connection longer than the wait
        Unreadable,    // cannot be read (permissions, I/O)
    };

    // `tables`: the tables an account set holds (compared without case);
    // `whole`: every page is checked too, not only the schema.
    static Verdict look(const QString &path, const QStringList &tables, bool whole);
    // The user version of the file, read without writing anything; -1 when
    // it cannot be read.
    static int userVersion(const QString &path);
};

} // namespace tevaro
