#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

// What the tills read from the back office's till settings: the
// sales-permission password (`qx001`, one row), the receipt footer lines
// (`posprntx`, in the order entered) and the warehouse they sell from
// (`POSCK`, one row). Each is written whole in one transaction, so the
// single-row tables keep exactly one row and the footer keeps its order.
class TillSettings
{
public:
    explicit TillSettings(QSqlDatabase db);

    // Whether a sales-permission password is stored; the password itself is
    // never read back.
    std::optional<bool> hasSalesPassword(QString *error) const;
    bool setSalesPassword(const QString &password, QString *error);

    std::optional<QStringList> footer(QString *error) const;
    bool setFooter(const QStringList &lines, QString *error);

    // The tills' warehouse code; an empty text when none is set.
    std::optional<QString> warehouse(QString *error) const;
    bool setWarehouse(const QString &code, QString *error);

private:
    bool replaceRows(const QString &table, const QString &column, const QStringList &values, QString *error);

    QSqlDatabase m_db;
};

} // namespace tevaro
