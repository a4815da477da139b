/*
 * Builds the connection settings from QSettings, checking each key and keeping the built-in
 * default, with a message, for any value it refuses. The backend is read first because messages
 * about a bad key of the other engine are held back. The accessors then turn the one server string
 * into what each engine needs: a data folder for the embedded engine, or host, port or socket
 * folder for the server. key gives connection names that tell servers apart.
 */
#include "ServerConfig.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace tevaro {

QString ServerConfig::defaultDataDir()
{
    // Falls back to a fixed folder under the home directory when the platform reports no writable
    // application-data location.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.local/share/tevaro");
    return base + QLatin1String("/data");
}

ServerConfig ServerConfig::fromSettings(const QSettings &s, QStringList *problems)
{
    ServerConfig c;
    QStringList found;
    auto refuse = [&found](const QString &key, const QString &why) {
        found << QStringLiteral("设置 %1 无效(%2),未使用.").arg(key, why);
    };
    // Each value is taken only when it is what the key allows.
    const auto text = [&s](const char *key) { return s.value(QLatin1String(key)).toString(); };
    const auto has = [&s](const char *key) { return s.contains(QLatin1String(key)); };

    // An unknown value leaves the default embedded engine in place and adds one message.
    if (has("backend")) {
        if (const auto b = backendFromKey(text("backend").trimmed()))
            c.backend = *b;
        else
            refuse(QStringLiteral("backend"), QStringLiteral("只能是 sqlite 或 postgresql"));
    }
    // Taken as written; pgHost, pgPort and dataDir interpret it later.
    if (has("server"))
        c.server = text("server");
    // Set before the key is read, so a refused folder leaves the default standing.
    c.sqliteDataDir = defaultDataDir();
    // A bad value of the other engine's keys is not used either, but only
    // the engine in use has it said.
    const auto refuseFor = [&](Backend engine, const QString &key, const QString &why) {
        if (c.backend == engine)
            refuse(key, why);
    };
    if (has("sqlite/dataDir")) {
        const QString dir = text("sqlite/dataDir").trimmed();
        // Only absolute paths pass: "data" is refused, "/srv/books" kept.
        if (dir.isEmpty() || QDir::isRelativePath(dir))
            refuseFor(Backend::Sqlite, QStringLiteral("sqlite/dataDir"), QStringLiteral("必须是一个完整的文件夹路径"));
        else
            c.sqliteDataDir = dir;
    }
    c.pgUser = text("pg/user").trimmed();
    if (has("pg/masterDb")) {
        // A lowercase letter or underscore, then at most 62 more, keeping within the server's
        // 63-character identifier limit. The value is lowercased first, so "Tevaro_Master" becomes
        // "tevaro_master".
        static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
        const QString db = text("pg/masterDb").trimmed().toLower();
        if (ident.match(db).hasMatch())
            c.pgMasterDb = db;
        else
            refuseFor(Backend::Postgres, QStringLiteral("pg/masterDb"), QStringLiteral("不是有效的数据库名"));
    }
    // The documented defaults of the passwords, kept as settings; each must
    // fit the column the till reads it from.
    const auto password = [&](const char *key, int width, QString *target) {
        if (!has(key))
            return;
        const QString v = text(key);
        // Length counts UTF-16 code units; a value that is too long leaves the target as it was.
        if (v.size() > width)
            refuse(QLatin1String(key), QStringLiteral("最多 %1 个字符").arg(width));
        else
            *target = v;
    };
    // Set before its key is read, so an absent or too-long setting leaves this value.
    c.schema.cashierDefaultPassword = QStringLiteral("kelvimor");
    password("till/cashierDefaultPassword", 50, &c.schema.cashierDefaultPassword);
    password("operators/initialPassword", 1024, &c.schema.initialOperatorPassword);
    password("till/salesPassword", 20, &c.schema.tillSalesPassword);
    password("till/demoCashierPassword", 50, &c.schema.demoCashierPassword);
    // Replaces whatever *problems held, even with an empty list.
    if (problems)
        *problems = found;
    return c;
}

void ServerConfig::save(QSettings &s) const
{
    // Only the engine and the server are written back; the other keys are left untouched.
    s.setValue(QStringLiteral("backend"), backendKey(backend));
    s.setValue(QStringLiteral("server"), server);
}

QString ServerConfig::dataDir() const
{
    // A relative server folder is resolved against the current directory, and cleanPath folds
    // "..": "/srv/books/../data" becomes "/srv/data".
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
    // The greedy first group splits at the last colon followed only by digits: "db.local:5433"
    // gives host "db.local", and "db.local" comes back whole.
    if (auto m = hostPort.match(s); m.hasMatch())
        return m.captured(1);
    return s;
}

int ServerConfig::pgPort() const
{
    // No port comes from the local default or a socket folder, and 0 stands for the driver's
    // default.
    if (isLocalDefault() || server.trimmed().startsWith(QLatin1Char('/')))
        return 0;
    static const QRegularExpression hostPort(QStringLiteral("^(.*):(\\d+)$"));
    if (auto m = hostPort.match(server.trimmed()); m.hasMatch())
        return m.captured(2).toInt();
    return 0;
}

QString ServerConfig::key() const
{
    // The embedded engine is told apart by its resolved folder; a server by its address and user,
    // so two users on the same server get different keys.
    return backend == Backend::Sqlite ? QLatin1String("sqlite|") + dataDir()
                                      : QLatin1String("pg|") + server.trimmed() + QLatin1Char('|') + pgUser;
}

} // namespace tevaro
