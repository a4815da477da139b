#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace tevaro::test {

Backend backend()
{
    return backendFromKey(qEnvironmentVariable("TEVARO_TEST_BACKEND", QStringLiteral("sqlite")))
        .value_or(Backend::Sqlite);
}

bool available(QString *why)
{
    if (backend() == Backend::Sqlite)
        return true;
    if (!qEnvironmentVariableIsEmpty("TEVARO_TEST_PG_HOST"))
        return true;
    *why = QStringLiteral("no test PostgreSQL (run scripts/test.sh, which starts one)");
    // The test script demands the server; only a developer's ad-hoc run may skip.
    if (qEnvironmentVariableIntValue("TEVARO_REQUIRE_PG"))
        qFatal("TEVARO_REQUIRE_PG is set but TEVARO_TEST_PG_HOST is not");
    return false;
}

ServerConfig serverConfig()
{
    ServerConfig c;
    c.backend = backend();
    c.schema.cashierDefaultPassword = QStringLiteral("kelvimor");
    if (c.backend == Backend::Sqlite) {
        static QTemporaryDir dir(QDir::tempPath() + QLatin1String("/tevaro-test-XXXXXX"));
        c.server = QStringLiteral(".");
        c.sqliteDataDir = dir.path();
    } else {
        c.server = qEnvironmentVariable("TEVARO_TEST_PG_HOST");
        c.pgUser = qEnvironmentVariable("TEVARO_TEST_PG_USER");
        c.pgMasterDb = QStringLiteral("tevaro_test_catalog");
    }
    return c;
}

QString uniqueName(const QString &prefix)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

TestAccountSet::TestAccountSet(const QStringList &seeds, const QString &prefix)
    : m_store(serverConfig()), m_name(uniqueName(prefix).toUpper())
{
    m_status = m_store.create(m_name, QStringLiteral("测试"), seeds);
    if (m_status)
        m_db = m_store.open(m_name, QStringLiteral("fixture"), &m_status);
    if (!m_status)
        qWarning("test account set %s: %s", qPrintable(m_name), qPrintable(m_status.message()));
}

TestAccountSet::~TestAccountSet()
{
    m_db = QSqlDatabase();
    m_store.drop(m_name);
}

QSqlDatabase TestAccountSet::openAnother(const QString &tag)
{
    Status st;
    return m_store.open(m_name, tag, &st);
}

bool TestAccountSet::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    return true;
}

QVariant TestAccountSet::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return QVariant();
    }
    return q.next() ? q.value(0) : QVariant();
}

} // namespace tevaro::test
