#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace tevaro {

// The engine's own connection (a PGconn* or sqlite3*) behind a Qt connection,
// nullptr when the driver holds none. Qt hands it out as a QVariant wrapping
// a pointer of the engine's type, named differently per driver; only its size
// is checked here, the caller knows the engine.
inline void *nativeHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(void *)))
        return nullptr;
    return *static_cast<void *const *>(h.constData());
}

} // namespace tevaro
