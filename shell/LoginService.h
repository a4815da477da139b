#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

// The login rules without the dialog: the operator list as shown, the id read
// from the operator box, and the password check against the stored hash.
class LoginService
{
public:
    struct Operator
    {
        QString id;
        QString name;
    };

    static std::optional<QList<Operator>> operators(const QSqlDatabase &db);
    // The id in a column of 7 characters, then the name.
    static QString listItem(const Operator &op);
    // The box's first 6 characters with blanks removed around them.
    static QString idFromBox(const QString &text);
    // The canonical id of the operator row when id and password match.
    static std::optional<QString> authenticate(const QSqlDatabase &db, const QString &id, const QString &password);
};

} // namespace tevaro
