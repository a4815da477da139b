/*
 * Reads the operator list from CZYDA, formats each operator as a box item, reads an id back out of
 * the box text, and checks an id and password against the stored hash. listItem and idFromBox are
 * paired: the id written at the front of an item is what idFromBox reads back from the box.
 */
#include "LoginService.h"

#include "PasswordHash.h"

#include <QSqlQuery>

namespace tevaro {

std::optional<QList<LoginService::Operator>> LoginService::operators(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT czyid, czyname FROM CZYDA ORDER BY czyid")))
        return std::nullopt;
    QList<Operator> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QString LoginService::listItem(const Operator &op)
{
    // Pads with 7 blanks and then cuts to 7. For example, id A1 and name Li give "A1     Li", and
    // idFromBox then takes "A1    " and trims it to A1.
    return (op.id + QString(7, QLatin1Char(' '))).left(7) + op.name;
}

QString LoginService::idFromBox(const QString &text)
{
    return text.left(6).trimmed();
}

std::optional<QString> LoginService::authenticate(const QSqlDatabase &db, const QString &id, const QString &password)
{
    if (id.isEmpty())
        return std::nullopt;
    // Ids match without regard to letter case (the column's collation);
    // passwords are checked against the stored hash, exactly.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT czyid, pass FROM CZYDA WHERE czyid = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return std::nullopt;
    // Several rows can match because the collation ignores letter case. The first row whose hash
    // verifies wins and its stored id is returned, and a NULL password never matches.
    while (q.next()) {
        const QVariant stored = q.value(1);
        if (!stored.isNull() && PasswordHash::verify(stored.toString(), password))
            return q.value(0).toString();
    }
    return std::nullopt;
}

} // namespace tevaro
