#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

// An operator's rights as the operators window keeps them: the rows of
// `menu` for the listed right names. Rights follow their operator: renaming
// his id carries them, deleting him deletes them, each with the change of the
// operator row in one transaction.
class OperatorRights
{
public:
    explicit OperatorRights(QSqlDatabase db);

    // The listed right names the operator holds (as the lists spell them).
    std::optional<QSet<QString>> load(const QString &operatorId, QString *error) const;
    // Every listed right ends as one row when granted and none when not; rows
    // of other names stay. One transaction.
    bool save(const QString &operatorId, const QString &operatorName, const QSet<QString> &granted,
              QString *error) const;

    // Within the caller's transaction: the operator's rows follow a change of
    // his id or name, or go with him.
    bool follow(const QString &oldId, const QString &newId, const QString &newName, QString *error) const;
    bool dropAll(const QString &operatorId, QString *error) const;

private:
    QSqlDatabase m_db;
};

} // namespace tevaro
