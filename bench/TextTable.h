#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tevaro::bench {

// A plain text table: the first column left-aligned, the others right-aligned
// unless set left (verdicts and other texts).
class TextTable
{
public:
    explicit TextTable(const QStringList &header) : m_rows{header} {}
    void add(const QStringList &row) { m_rows << row; }
    void alignLeft(int column) { m_left << column; }
    void print(QTextStream &out) const;

private:
    QList<QStringList> m_rows;
    QList<int> m_left;
};

} // namespace tevaro::bench
