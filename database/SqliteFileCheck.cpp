#include "SqliteFileCheck.h"

#include "BusyRetry.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <cstring>
#include <sqlite3.h>

namespace tevaro {

namespace {

struct Header
{
    bool read = false;
    bool engineFile = false;
    bool logMode = false;
};

// The file's first page header, read through the engine's own file layer
// (never through a descriptor of our own, see the class note).
Header readHeader(const QString &path)
{
    Header h;
    if (sqlite3_initialize() != SQLITE_OK)
        return h;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return h;
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const char *name = sqlite3_create_filename(local.constData(), "", "", 0, nullptr);
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (name && file) {
        std::memset(static_cast<void *>(file), 0, size_t(vfs->szOsFile));
        int opened = 0;
        const int rc = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &opened);
        if (rc == SQLITE_OK) {
            unsigned char bytes[100] = {};
            const int read = file->pMethods->xRead(file, bytes, int(sizeof bytes), 0);
            if (read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ) {
                h.read = true;
                // Every file of the engine starts with this text and its NUL.
                h.engineFile = std::memcmp(bytes, "SQLite format 3", 16) == 0;
                // Write and read versions 2: the file is in log (WAL) mode.
                h.logMode = h.engineFile && bytes[18] == 2 && bytes[19] == 2;
            }
        }
        if (file->pMethods)
            file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return h;
}

// Read only; `asItLies`: no locks and no log, so nothing is made beside it.
QByteArray uri(const QString &path, bool asItLies)
{
    QByteArray u = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro";
    if (asItLies)
        u += "&immutable=1";
    return u;
}

SqliteFileCheck::Verdict fromCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        return SqliteFileCheck::Verdict::Damaged;
    case SQLITE_NOTADB:
        return SqliteFileCheck::Verdict::NotDatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteFileCheck::Verdict::Busy;
    default:
        return SqliteFileCheck::Verdict::Unreadable;
    }
}

class Connection
{
public:
    Connection(const QString &path, bool asItLies)
    {
        m_rc = sqlite3_open_v2(uri(path, asItLies).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            // A lock another connection holds is waited for as by any statement.
            sqlite3_busy_timeout(m_db, BusyRetry::StatementWaitMs);
        }
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int openCode() const { return m_rc; }
    // Runs `sql`, handing each row's first column to `row`; the engine's code.
    template<typename Row>
    int each(const char *sql, Row row)
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                row(stmt);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            else
                rc = sqlite3_extended_errcode(m_db);
        } else {
            rc = sqlite3_extended_errcode(m_db);
        }
        sqlite3_finalize(stmt);
        return rc;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_OK;
};

QString text(sqlite3_stmt *stmt)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    return t ? QString::fromUtf8(t) : QString();
}

SqliteFileCheck::Verdict lookThrough(const QString &path, bool asItLies, const QStringList &tables, bool whole)
{
    using Verdict = SqliteFileCheck::Verdict;
    Connection c(path, asItLies);
    if (c.openCode() != SQLITE_OK)
        return fromCode(c.openCode());
    QSet<QString> present;
    int rc = c.each("SELECT name FROM sqlite_master WHERE type = 'table'",
                    [&](sqlite3_stmt *s) { present.insert(text(s).toLower()); });
    if (rc != SQLITE_OK)
        return fromCode(rc);
    for (const QString &t : tables)
        if (!present.contains(t.toLower()))
            return Verdict::NotAccountSet;
    if (!whole)
        return Verdict::AccountSet;
    QStringList found;
    rc = c.each("PRAGMA quick_check", [&](sqlite3_stmt *s) { found << text(s); });
    if (rc != SQLITE_OK)
        return fromCode(rc);
    return found == QStringList{QStringLiteral("ok")} ? Verdict::AccountSet : Verdict::Damaged;
}

// A file in log mode without its log is open nowhere (the last connection
// to close removes the log): it is read as it lies. Everything else is read
// with locks, which makes nothing beside it that is not already there.
bool openNowhere(const QString &path, const Header &h)
{
    return h.logMode && !QFileInfo::exists(path + QLatin1String("-wal"));
}

} // namespace

SqliteFileCheck::Verdict SqliteFileCheck::look(const QString &path, const QStringList &tables, bool whole)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Verdict::Unreadable;
    if (info.size() == 0)
        return Verdict::Empty;
    const Header h = readHeader(path);
    if (!h.read)
        return Verdict::Unreadable;
    if (!h.engineFile)
        return Verdict::NotDatabase;
    const bool asItLies = openNowhere(path, h);
    Verdict v = lookThrough(path, asItLies, tables, whole);
    // Someone began to work in it while it was read without locks: a page
    // caught half written is no damage, so it is read again with locks.
    if (asItLies && v != Verdict::AccountSet && v != Verdict::NotAccountSet
        && QFileInfo::exists(path + QLatin1String("-wal")))
        v = lookThrough(path, false, tables, whole);
    return v;
}

int SqliteFileCheck::userVersion(const QString &path)
{
    if (!QFileInfo::exists(path))
        return -1;
    const Header h = readHeader(path);
    if (!h.engineFile)
        return -1;
    Connection c(path, openNowhere(path, h));
    int version = -1;
    if (c.openCode() != SQLITE_OK
        || c.each("PRAGMA user_version", [&](sqlite3_stmt *s) { version = sqlite3_column_int(s, 0); }) != SQLITE_OK)
        return -1;
    return version;
}

} // namespace tevaro
