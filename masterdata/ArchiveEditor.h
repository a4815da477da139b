#pragma once

#include "ArchiveKind.h"
#include "Decimal.h"

#include <QObject>
#include <optional>

namespace tevaro {

class ArchiveTable;

// What an archive edit window does, without its widgets: 增加 with a
// generated code where the kind generates one, 复制, the save checks and the
// save, and the net cost price rule of goods.
class ArchiveEditor : public QObject
{
    Q_OBJECT
public:
    ArchiveEditor(const ArchiveEditKind &kind, ArchiveTable &table, QObject *parent = nullptr);

    const ArchiveEditKind &kind() const { return m_kind; }
    ArchiveTable &table() { return m_table; }

    // The next free code: the row count plus the kind's base, stepped up past
    // taken codes (at most once per row, so it always ends). Empty with
    // `error` set when the database fails or the code would not fit the column.
    QString newCode(QString *error) const;

    // 增加: a new row with the kind's defaults (and, where codes are generated
    // on insert, the next code). False with `error` when no code could be made.
    bool insert(QString *error);
    // 复制: a new row carrying the kind's copy fields of the current row; an
    // empty number becomes 0, an empty date stays empty.
    bool copy();

    struct SaveResult
    {
        bool saved = false;
        QString message;     // what to tell the user ("" when saved)
        QString focusField;  // the box to put the focus into
    };
    // 保存: the required fields, a generated code where the kind makes one at
    // save, then the post. A refused post keeps the row in its edit or insert state.
    SaveResult save();

    // Net cost price from the tax-inclusive price and the tax rate (per cent):
    // jhj / (1 + suilu / 100), half away from zero to 4 places; nullopt for a
    // rate of −100. An empty value reads as 0.
    static std::optional<Decimal> netCostPrice(const QVariant &jhj, const QVariant &suilu);

private:
    void valueChanged(const QString &field);

    const ArchiveEditKind &m_kind;
    ArchiveTable &m_table;
    bool m_deriving = false;
};

} // namespace tevaro
