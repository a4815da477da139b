#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace tevaro::SqlDate {

// The one way dates reach SQL: local time as "yyyy-MM-dd HH:mm:ss.zzz" text.
// The embedded engine stores that text (which sorts and compares as time);
// the server casts it to timestamp(3). QDateTime is never bound directly, so no
// driver converts it through a time zone of its own.
QString canonical(const QDateTime &dt);
QVariant bind(const QDateTime &dt);          // a null QDateTime binds SQL NULL
QVariant bindDate(const QDate &d);           // the day at 00:00:00.000
QDateTime read(const QVariant &value);       // from either driver; invalid when NULL

// Call once at the start of a program, before any thread: local-time
// conversions then stop looking up the time-zone file each time.
void pinLocalTimeZone();

QDateTime startOfDay(const QDate &d);        // 00:00:00.000
QDateTime endOfDay(const QDate &d);          // 23:59:59.000, the end of a working range

} // namespace tevaro::SqlDate
