#pragma once

#include "AccountSetStore.h"
#include "Backend.h"
#include "Dialect.h"
#include "ServerConfig.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace tevaro::test {

// The backend a suite runs on: TEVARO_TEST_BACKEND=sqlite|postgresql (CTest
// registers every database suite once for each).
Backend backend();
// True when the suite can run here; otherwise the reason is in *why. The server
// backend needs the throwaway cluster the test script starts.
bool available(QString *why);
// Where test account sets live: a temporary data folder per process, or the
// throwaway server (catalog database of its own).
ServerConfig serverConfig();
// The same, with the account sets of the embedded engine in `sqliteDataDir`:
// a helper process of a test (a driver) works in the folder of the test that
// started it.
ServerConfig serverConfig(const QString &sqliteDataDir);
// Sleeps until `atMs` (ms since the epoch, past or not): the processes of one
// test begin an act at the same moment.
void waitUntil(qint64 atMs);
// On the server, fails the running test function when a statement is freed
// inside a failed transaction (the server then keeps it for the session):
// statements of a write transaction are freed after its end (CachedStatement).
// TEVARO_REQUIRE_BACKEND() asks for it.
void refuseStrayStatements();
// A fresh account-set name no other process of this run uses.
QString uniqueName(const QString &prefix = QStringLiteral("T"));
// The statements prepared on the server in the session of `db` that no kept
// statement holds (0 on the embedded engine): a statement left behind by a
// failed transaction stays here for the rest of the session.
int strayStatements(const QSqlDatabase &db);

// A user setting, as the program reads it through a plain QSettings, holding
// `value` for the guard's life and put back as it was when the guard ends,
// whatever way the test function leaves. The settings of a test process live
// in a folder of its own: the runs of one suite on both engines go side by
// side and would otherwise share one file named after the executable.
class ScopedSetting
{
public:
    ScopedSetting(const QString &key, const QVariant &value);
    ~ScopedSetting();
    ScopedSetting(const ScopedSetting &) = delete;
    ScopedSetting &operator=(const ScopedSetting &) = delete;

private:
    QString m_key;
    std::optional<QVariant> m_before;
};

// A new account set, dropped again at the end: a copy of a template account set
// made through the real store once per schema and seed list (per process on
// the embedded engine, per run on the server), as copying takes a fraction of
// the time making the schema does. The suites that test creation call the store.
class TestAccountSet
{
public:
    explicit TestAccountSet(const QStringList &seeds = {}, const QString &prefix = QStringLiteral("T"));
    ~TestAccountSet();
    TestAccountSet(const TestAccountSet &) = delete;
    TestAccountSet &operator=(const TestAccountSet &) = delete;

    bool ok() const { return m_status.ok(); }
    const Status &status() const { return m_status; }
    QSqlDatabase db() const { return m_db; }
    const Dialect &dialect() const { return Dialect::of(backend()); }
    const QString &name() const { return m_name; }
    AccountSetStore &store() { return m_store; }
    // A second connection to the same account set, as another workstation would have.
    QSqlDatabase openAnother(const QString &tag);

    // Convenience for fixtures: runs a statement with positional parameters and
    // fails the current test on error.
    bool exec(const QString &sql, const QVariantList &params = {});
    // First column of the first row (invalid when no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // From now on the database refuses rows of `table` that meet `condition`
    // (on NEW) when they are inserted or updated (`when`: INSERT or UPDATE),
    // as a trigger of the schema would; false (and a warning) when it cannot.
    bool refuseRows(const QString &table, const QString &when, const QString &condition);
    // Takes such a refusal away again.
    bool allowRows(const QString &table, const QString &when);

private:
    Status copyTemplate(const QStringList &seeds);
    Status catalogInsert();

    AccountSetStore m_store;
    QString m_name;
    Status m_status;
    QSqlDatabase m_db;
};

} // namespace tevaro::test

// Skips the whole test function when the backend is not there; on the server
// a statement left behind by a failed transaction fails it.
#define TEVARO_REQUIRE_BACKEND()                                                                                      \
    do {                                                                                                              \
        QString why_;                                                                                                 \
        if (!tevaro::test::available(&why_))                                                                          \
            QSKIP(qPrintable(why_));                                                                                  \
        tevaro::test::refuseStrayStatements();                                                                        \
    } while (0)
