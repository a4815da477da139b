#pragma once

#include "Backend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tevaro {

// A total order of a row source: sort terms followed by the key columns as
// tie-break, so no two rows compare equal and a row is never read twice or
// skipped between pages. Besides the ORDER BY it writes the conditions "the
// row comes after / before this one" that keyset paging and row positions use.
//
// NULLs sort as the smallest value on both engines (first ascending, last
// descending), so both show the same order; key columns are taken to hold no
// NULL and are ordered without a NULLS clause, so their indexes serve.
// Column names come from our own descriptors, never from input.
class KeysetOrder
{
public:
    struct Term
    {
        QString column;
        bool descending = false;
    };

    KeysetOrder() = default;
    // The key columns not among `terms` are appended to them. `keyMayBeNull`:
    // they may hold NULLs (the grouping columns of a grouped result), so they
    // are ordered and compared as any other column.
    KeysetOrder(Backend backend, QList<Term> terms, const QStringList &keyColumns, bool keyMayBeNull = false);
    // Terms from an ORDER BY text of our own descriptors ("cgdh DESC, id").
    static QList<Term> parse(const QString &orderBy);

    const QList<Term> &terms() const { return m_terms; }
    // Ordered by the key columns alone, in their order (either direction).
    bool byKeyAlone() const { return m_byKeyAlone; }
    // Every column of the order, in order.
    QStringList columns() const;
    // "a DESC, code" (without the words ORDER BY).
    QString orderBy() const;
    // The same order read from its end: every term, the key's included,
    // turned round (NULLs then come first descending, last ascending).
    KeysetOrder reversed() const;
    // A condition true for rows strictly after (`after`) or before the row
    // whose order columns hold `values` (in columns() order); the values it
    // binds are appended to *params.
    QString after(const QVariantList &values, QVariantList *params) const { return compare(values, params, true); }
    QString before(const QVariantList &values, QVariantList *params) const { return compare(values, params, false); }
    // Rows after that row or equal to it in every order column (for rows that
    // may repeat, where the key does not tell them apart).
    QString atOrAfter(const QVariantList &values, QVariantList *params) const
    {
        return compare(values, params, true, true);
    }

    // A value read from the database made fit to be bound again.
    static QVariant bindable(const QVariant &v);
    // Two texts of character columns compared as both engines compare them
    // (NOCASE on SQLite, citext under the C collation on PostgreSQL): only
    // A-Z folded, then character by character (by code point, not by UTF-16
    // unit). Negative, zero or positive.
    static int compareText(QStringView a, QStringView b);
    // Two values read from the database equal as it compares them: NULL
    // only with NULL, texts by compareText().
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    QString compare(const QVariantList &values, QVariantList *params, bool after, bool orEqual = false) const;

    Backend m_backend = Backend::Sqlite;
    QList<Term> m_terms;
    QList<bool> m_isKey; // per term: a key column, never NULL
    bool m_byKeyAlone = false;
};

} // namespace tevaro
