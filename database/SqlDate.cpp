#include "SqlDate.h"

namespace tevaro::SqlDate {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

QString canonical(const QDateTime &dt)
{
    return dt.toLocalTime().toString(kFormat);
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
