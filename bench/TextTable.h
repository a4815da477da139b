#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tevaro::bench {

// A plain text table: the first column left-aligned, the others right-aligned.
class TextTable
{
public:
    explicit TextTable(const QStringList &header) : m_rows{header} {}
    void add(const QStringList &row) { m_rows << row; }
    void print(QTextStream &out) const;

private:
    QList<QStringList> m_rows;
};

} // namespace tevaro::bench
