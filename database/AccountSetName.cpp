/*
 * Checks and normalizes account-set names, and renders typed text so it can be quoted in a
 * one-line message.
 */
#include "AccountSetName.h"

#include <QRegularExpression>

namespace tevaro {

std::optional<QString> AccountSetName::normalize(const QString &typed)
{
    // Checked after trimming and upper-casing, so " ab_1 " becomes "AB_1" and passes. An empty or
    // 51-character name fails.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]{1,50}$"));
    const QString name = typed.trimmed().toUpper();
    if (!valid.match(name).hasMatch())
        return std::nullopt;
    // The server's own databases, and the embedded catalog's file name.
    static const QStringList reserved = {QStringLiteral("POSTGRES"), QStringLiteral("TEMPLATE0"),
                                         QStringLiteral("TEMPLATE1"), QStringLiteral("MASTER")};
    // The comparison is on the upper-cased name, so "postgres" is refused too.
    if (reserved.contains(name))
        return std::nullopt;
    return name;
}

QString AccountSetName::invalidMessage()
{
    return QStringLiteral("账套名称只能由1到50个英文字母、数字或下划线组成.");
}

QString AccountSetName::shown(const QString &typed)
{
    QString out;
    for (const QChar c : typed) {
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
                 || c.category() == QChar::Separator_Paragraph)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace tevaro
