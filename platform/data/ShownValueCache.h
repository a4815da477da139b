#pragma once

#include <QHash>
#include <QVariant>

namespace tevaro {

// Values a view asked of a source's rows, kept by source row, column and
// role for the next time it asks: at most a bound of rows, the least
// recently asked dropped first.
//
// A grid that arranges a block-read source in memory shows rows that lie
// scattered over the source (the members of a group), about one block per
// row in sight; a source keeping a few blocks would read them all again on
// every repaint. Whoever keeps values must forget them whenever the source
// says they changed.
class ShownValueCache
{
public:
    // Rows kept: several screens of the tallest grid.
    static constexpr int DefaultMaxRows = 512;

    explicit ShownValueCache(int maxRows = DefaultMaxRows);

    // The value kept, the row marked the most recently asked; nullptr when
    // none is kept.
    const QVariant *find(int row, int column, int role);
    void keep(int row, int column, int role, const QVariant &value);
    void forgetRows(int first, int last);
    void clear();
    int rows() const { return int(m_rows.size()); }

private:
    struct Row
    {
        QHash<quint64, QVariant> values; // by column and role
        quint64 used = 0;
    };
    static quint64 keyOf(int column, int role) { return (quint64(quint32(column)) << 32) | quint32(role); }
    // Drops the least recently asked quarter of the rows.
    void dropOldest();

    QHash<int, Row> m_rows;
    quint64 m_clock = 0;
    int m_maxRows;
};

} // namespace tevaro
