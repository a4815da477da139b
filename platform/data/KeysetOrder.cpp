#include "KeysetOrder.h"

#include "SqlDate.h"

#include <QDateTime>

namespace tevaro {

KeysetOrder::KeysetOrder(Backend backend, QList<Term> terms, const QStringList &keyColumns, bool keyMayBeNull)
    : m_backend(backend)
{
    for (const Term &t : terms) {
        const QString c = t.column.toLower();
        if (!columns().contains(c))
            m_terms << Term{c, t.descending};
    }
    for (const QString &k : keyColumns)
        if (!columns().contains(k.toLower()))
            m_terms << Term{k.toLower(), false};
    for (const Term &t : m_terms)
        m_isKey << (!keyMayBeNull && keyColumns.contains(t.column, Qt::CaseInsensitive));
    m_byKeyAlone = m_terms.size() == keyColumns.size();
    for (int i = 0; m_byKeyAlone && i < m_terms.size(); ++i)
        m_byKeyAlone = m_terms[i].column == keyColumns[i].toLower();
}

bool KeysetOrder::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return compareText(a.toString(), b.toString()) == 0;
    return a == b;
}

int KeysetOrder::compareText(QStringView a, QStringView b)
{
    // Surrogates moved above the rest of the basic plane give code point
    // order unit by unit.
    const auto unit = [](char16_t u) -> int {
        if (u >= u'A' && u <= u'Z')
            return u + (u'a' - u'A');
        if (u >= 0xD800)
            return u < 0xE000 ? u + 0x2000 : u - 0x800;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = unit(a[i].unicode()), y = unit(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QList<KeysetOrder::Term> KeysetOrder::parse(const QString &orderBy)
{
    QList<Term> out;
    for (const QString &part : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        out << Term{words.first(), words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0};
    }
    return out;
}

QStringList KeysetOrder::columns() const
{
    QStringList out;
    for (const Term &t : m_terms)
        out << t.column;
    return out;
}

QString KeysetOrder::orderBy() const
{
    QStringList parts;
    for (int i = 0; i < m_terms.size(); ++i) {
        const Term &t = m_terms[i];
        QString part = t.descending ? t.column + QLatin1String(" DESC") : t.column;
        // PostgreSQL sorts NULLs as largest: it is told to put them where
        // SQLite does. Key columns hold no NULL and keep their index order.
        if (m_backend == Backend::Postgres && !m_isKey.value(i))
            part += t.descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST");
        parts << part;
    }
    return parts.join(QLatin1String(", "));
}

KeysetOrder KeysetOrder::reversed() const
{
    KeysetOrder out = *this;
    for (Term &t : out.m_terms)
        t.descending = !t.descending;
    return out;
}

QVariant KeysetOrder::bindable(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return SqlDate::bind(v.toDateTime());
    return v;
}

QString KeysetOrder::compare(const QVariantList &values, QVariantList *params, bool after, bool orEqual) const
{
    // NULLs sort as the smallest value on both engines (see orderBy()).
    const bool nullsLargest = false;
    // Per term: the row's value passed in the direction asked, or met.
    const int n = int(m_terms.size());
    QStringList beyond(n), equal(n);
    QList<QVariantList> beyondParams(n), equalParams(n);
    for (int i = 0; i < n; ++i) {
        const Term &t = m_terms[i];
        const QVariant v = values.value(i);
        const bool isKey = m_isKey.value(i);
        // Whether NULLs come after every value in this term's direction.
        const bool nullsLast = t.descending ? !nullsLargest : nullsLargest;
        const bool nullsBeyond = after ? nullsLast : !nullsLast;
        if (v.isNull()) {
            beyond[i] = nullsBeyond ? QString() : t.column + QLatin1String(" IS NOT NULL");
            equal[i] = t.column + QLatin1String(" IS NULL");
        } else {
            const bool greater = after != t.descending;
            beyond[i] = t.column + (greater ? QLatin1String(" > ?") : QLatin1String(" < ?"));
            if (nullsBeyond && !isKey)
                beyond[i] = QLatin1Char('(') + beyond[i] + QLatin1String(" OR ") + t.column + QLatin1String(" IS NULL)");
            beyondParams[i] << bindable(v);
            equal[i] = t.column + QLatin1String(" = ?");
            equalParams[i] << bindable(v);
        }
    }
    if (orEqual && n > 0) {
        // The last term equal too: the row itself (and its repeats) is in.
        beyond[n - 1] = beyond[n - 1].isEmpty()
                            ? equal[n - 1]
                            : QLatin1Char('(') + beyond[n - 1] + QLatin1String(" OR ") + equal[n - 1] + QLatin1Char(')');
        beyondParams[n - 1] += equalParams[n - 1];
    }

    // Few terms: t1 beyond, or t1 equal and (t2 beyond, or ...), built from
    // the last term outwards. Many (every column of a row without a key):
    // the same as a flat OR of (t1 equal AND ... AND tk beyond), as nesting
    // that deep overflows SQLite's parser.
    constexpr int kNested = 6;
    QString tail;
    QVariantList tailParams;
    if (n > kNested) {
        QStringList alternatives;
        for (int i = 0; i < n; ++i) {
            if (beyond[i].isEmpty())
                continue;
            QStringList all;
            for (int j = 0; j < i; ++j) {
                all << equal[j];
                tailParams += equalParams[j];
            }
            all << beyond[i];
            tailParams += beyondParams[i];
            alternatives << QLatin1Char('(') + all.join(QLatin1String(" AND ")) + QLatin1Char(')');
        }
        tail = alternatives.isEmpty() ? QStringLiteral("1 = 0")
                                      : QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    for (int i = n - 1; n <= kNested && i >= 0; --i) {
        QString level;
        QVariantList levelParams;
        if (!beyond[i].isEmpty()) {
            level = beyond[i];
            levelParams = beyondParams[i];
        }
        if (!tail.isEmpty()) {
            const QString deeper = QLatin1Char('(') + equal[i] + QLatin1String(" AND ") + tail + QLatin1Char(')');
            level = level.isEmpty() ? deeper : QLatin1Char('(') + level + QLatin1String(" OR ") + deeper + QLatin1Char(')');
            levelParams += equalParams[i];
            levelParams += tailParams;
        }
        tail = level.isEmpty() ? QStringLiteral("1 = 0") : level;
        tailParams = levelParams;
    }
    // The first term's own bound said once more outside the ORs: written
    // only inside them, with values the planner cannot see are the same,
    // SQLite reads both branches and sorts every row beyond (1.3 s for a
    // block of two million stock rows, 1 ms with the bound); the bound lets
    // an index give the rows in order from there.
    if (m_terms.size() > 1 && !values.value(0).isNull() && tail != QLatin1String("1 = 0")) {
        const Term &t = m_terms.first();
        const bool nullsBeyond = after ? t.descending : !t.descending;
        if (!nullsBeyond || m_isKey.value(0)) {
            const bool greater = after != t.descending;
            tail = t.column + (greater ? QLatin1String(" >= ? AND ") : QLatin1String(" <= ? AND ")) + tail;
            tailParams.prepend(bindable(values.value(0)));
        }
    }
    *params += tailParams;
    return tail.isEmpty() ? QStringLiteral("1 = 0") : tail;
}

} // namespace tevaro
