#include "AccountSetName.h"

#include <QRegularExpression>

namespace tevaro {

std::optional<QString> AccountSetName::normalize(const QString &typed)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]{1,50}$"));
    const QString name = typed.trimmed().toUpper();
    if (!valid.match(name).hasMatch())
        return std::nullopt;
    // The server's own databases, and the embedded catalog's file name.
    static const QStringList reserved = {QStringLiteral("POSTGRES"), QStringLiteral("TEMPLATE0"),
                                         QStringLiteral("TEMPLATE1"), QStringLiteral("MASTER")};
    if (reserved.contains(name))
        return std::nullopt;
    return name;
}

QString AccountSetName::invalidMessage()
{
    return QStringLiteral("账套名称只能由1到50个英文字母、数字或下划线组成.");
}

} // namespace tevaro
