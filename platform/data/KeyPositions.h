#pragma once

#include <QString>
#include <QVariantList>

namespace tevaro {

class BlockQuerySql;

// Where rows stand in a block model's order, asked of the database without
// reading the rows before them: the position of a row by its key (the rows
// before it, counted), and the first row whose field matches a text.
class KeyPositions
{
public:
    // Failures are told in *error.
    KeyPositions(const BlockQuerySql &sql, QString *error);

    // Position of the row with this key under the current order and filter; -1 if absent.
    int rowOfKey(const QVariantList &key) const;
    // First row in the current order whose field equals (or, `prefix`, begins
    // with) the text, without regard to case; -1 when none does.
    int locate(const QString &field, const QString &text, bool prefix) const;

private:
    // The rows before the row with these values of the order's columns
    // (the first of identical rows, for a source whose rows repeat).
    int rowsBefore(const QVariantList &orderValues) const;
    void fail(const QString &text) const { *m_error = text; }

    const BlockQuerySql &m_sql;
    QString *m_error;
};

} // namespace tevaro
