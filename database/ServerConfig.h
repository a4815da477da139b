#pragma once

#include "Backend.h"
#include "TableDef.h"

#include <QString>
#include <QStringList>

class QSettings;

namespace tevaro {

// Where the account sets live and how to reach them. Read from the user's
// settings; no password is ever part of it (the server's come from libpq's
// password or service file).
struct ServerConfig
{
    Backend backend = Backend::Sqlite;
    // "." is the local default: the data folder (embedded engine) or the local
    // server. Anything else is a folder, or host[:port] / a socket folder.
    QString server = QStringLiteral(".");
    QString sqliteDataDir;
    QString pgUser;
    QString pgMasterDb = QStringLiteral("tevaro_master");
    SchemaParams schema;

    static QString defaultDataDir();
    // An invalid value is not used (the default stands in for it) and gives
    // one line in *problems naming the key.
    static ServerConfig fromSettings(const QSettings &settings, QStringList *problems = nullptr);
    void save(QSettings &settings) const;

    bool isLocalDefault() const { return server.trimmed().isEmpty() || server.trimmed() == QLatin1String("."); }
    // The folder holding master.db and the account-set files (embedded engine).
    QString dataDir() const;
    // host and port for the server ("" host: libpq's default, 0 port: default).
    QString pgHost() const;
    int pgPort() const;
    // Tells servers apart in connection names.
    QString key() const;
};

} // namespace tevaro
