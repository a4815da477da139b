#include "SqlDate.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace tevaro::SqlDate {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Digits [at, at + n) of s as a number; -1 when any is not a digit.
int digits(QStringView s, qsizetype at, int n)
{
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms, read without the general format parser: "yyyy-MM-dd",
// optionally followed by " HH:mm:ss" (or "T") and ".z" to ".zzz". Anything
// else is left to the general parser.
std::optional<QDateTime> readFixed(QStringView s)
{
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return QDateTime();
    if (s.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (s.size() < 19 || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    if (h < 0 || mi < 0 || sec < 0)
        return std::nullopt;
    int ms = 0;
    if (s.size() > 19) {
        const qsizetype fraction = s.size() - 20;
        if (s[19] != u'.' || fraction < 1 || fraction > 3)
            return std::nullopt;
        ms = digits(s, 20, int(fraction));
        if (ms < 0)
            return std::nullopt;
        for (qsizetype i = fraction; i < 3; ++i)
            ms *= 10;
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace

void pinLocalTimeZone()
{
    // Without TZ the C library looks at /etc/localtime again on every
    // local-time conversion, which is most of the cost of reading a date.
    // Naming that same file keeps the zone and lets the library keep it loaded.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

QString canonical(const QDateTime &dt)
{
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return local.toString(kFormat);
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(),
                                d.day(), t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buffer, n);
}

QVariant bind(const QDateTime &dt)
{
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return canonical(dt);
}

QVariant bindDate(const QDate &d)
{
    return bind(startOfDay(d));
}

QDateTime read(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString s = value.toString().trimmed();
    if (const auto fixed = readFixed(s))
        return *fixed;
    for (const QString &f : {kFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                             QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDateTime startOfDay(const QDate &d)
{
    return QDateTime(d, QTime(0, 0, 0, 0));
}

QDateTime endOfDay(const QDate &d)
{
    return QDateTime(d, QTime(23, 59, 59, 0));
}

} // namespace tevaro::SqlDate
