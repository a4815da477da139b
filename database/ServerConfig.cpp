#include "ServerConfig.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace tevaro {

QString ServerConfig::defaultDataDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.local/share/tevaro");
    return base + QLatin1String("/data");
}

ServerConfig ServerConfig::fromSettings(const QSettings &s)
{
    ServerConfig c;
    c.backend = backendFromKey(s.value(QStringLiteral("backend"), QStringLiteral("sqlite")).toString())
                    .value_or(Backend::Sqlite);
    c.server = s.value(QStringLiteral("server"), QStringLiteral(".")).toString();
    c.sqliteDataDir = s.value(QStringLiteral("sqlite/dataDir"), defaultDataDir()).toString();
    c.pgUser = s.value(QStringLiteral("pg/user")).toString();
    c.pgMasterDb = s.value(QStringLiteral("pg/masterDb"), QStringLiteral("tevaro_master")).toString();
    // The documented default of a new cashier's password, kept as a setting.
    c.schema.cashierDefaultPassword =
        s.value(QStringLiteral("till/cashierDefaultPassword"), QStringLiteral("kelvimor")).toString();
    // Passwords the seed rows of a new account set start with.
    c.schema.initialOperatorPassword =
        s.value(QStringLiteral("operators/initialPassword"), c.schema.initialOperatorPassword).toString();
    c.schema.tillSalesPassword = s.value(QStringLiteral("till/salesPassword"), c.schema.tillSalesPassword).toString();
    c.schema.demoCashierPassword =
        s.value(QStringLiteral("till/demoCashierPassword"), c.schema.demoCashierPassword).toString();
    return c;
}

void ServerConfig::save(QSettings &s) const
{
    s.setValue(QStringLiteral("backend"), backendKey(backend));
    s.setValue(QStringLiteral("server"), server);
}

QString ServerConfig::dataDir() const
{
    const QString dir = isLocalDefault() ? sqliteDataDir : server.trimmed();
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString ServerConfig::pgHost() const
{
    if (isLocalDefault())
        return QString();
    const QString s = server.trimmed();
    if (s.startsWith(QLatin1Char('/')))
        return s; // a socket folder
    static const QRegularExpression hostPort(QStringLiteral("^(.*):(\\d+)$"));
    if (auto m = hostPort.match(s); m.hasMatch())
        return m.captured(1);
    return s;
}

int ServerConfig::pgPort() const
{
    if (isLocalDefault() || server.trimmed().startsWith(QLatin1Char('/')))
        return 0;
    static const QRegularExpression hostPort(QStringLiteral("^(.*):(\\d+)$"));
    if (auto m = hostPort.match(server.trimmed()); m.hasMatch())
        return m.captured(2).toInt();
    return 0;
}

QString ServerConfig::key() const
{
    return backend == Backend::Sqlite ? QLatin1String("sqlite|") + dataDir()
                                      : QLatin1String("pg|") + server.trimmed() + QLatin1Char('|') + pgUser;
}

} // namespace tevaro
