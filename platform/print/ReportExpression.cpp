/*
 * Turns a template text into tokens and turns values into printed text. parse scans for bracketed
 * expressions, skipping brackets inside double quotes, and hands each one to expression.
 * expression recognises the fixed keywords and SUM(...) first, then falls back to reference, which
 * splits a dataset from a field and maps both through the template's aliases. format and truthy do
 * not depend on parsing: one turns a field value into text, the other into a condition.
 */
#include "ReportExpression.h"

#include "Decimal.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QLocale>

namespace tevaro::ReportExpression {

namespace {

// "ds.field", "别名.\"字段\"", "khda.Table1.code": the field is after the last
// dot outside quotes.
ReportToken reference(const QString &expr, const ReportTemplate &tmpl)
{
    ReportToken t;
    t.kind = ReportToken::Kind::Field;
    t.text = expr;
    QString ds, field;
    const QString e = expr.trimmed();
    // A quoted field: the opening quote is searched for from just before the closing one, and it
    // must follow a dot. In `ds."f"`, field becomes f and dataset becomes ds; without that dot
    // both names stay empty.
    if (e.endsWith(QLatin1Char('"'))) {
        const qsizetype open = e.lastIndexOf(QLatin1Char('"'), e.size() - 2);
        if (open > 0 && e.at(open - 1) == QLatin1Char('.')) {
            field = e.mid(open + 1, e.size() - open - 2);
            ds = e.left(open - 1);
        }
    } else {
        // Unquoted names split at the last dot, so "khda.Table1.code" gives dataset "khda.Table1"
        // and field "code". With no dot, or a dot only at the start, both stay empty.
        const qsizetype dot = e.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            field = e.mid(dot + 1);
            ds = e.left(dot);
        }
    }
    // A quoted dataset name loses its quotes before the alias lookup.
    if (ds.startsWith(QLatin1Char('"')) && ds.endsWith(QLatin1Char('"')) && ds.size() >= 2)
        ds = ds.mid(1, ds.size() - 2);
    // An alias gives its component name; a field with no entry in the alias keeps its written
    // name. When no alias matches, both names are used as written.
    if (const ReportDataSetAlias *alias = tmpl.datasetByAlias(ds)) {
        t.dataset = alias->name;
        t.field = alias->fields.value(field, field);
    } else {
        t.dataset = ds;
        t.field = field;
    }
    return t;
}

ReportToken expression(const QString &expr, const ReportTemplate &tmpl)
{
    const QString e = expr.trimmed();
    struct Word
    {
        const char *word;
        ReportToken::Kind kind;
    };
    // Keywords are matched whole and without regard to case, and both DateTime and DateTime# give
    // a DateTime token. Anything else, a misspelt keyword included, is read as a field reference.
    static const Word words[] = {{"Page#", ReportToken::Kind::Page},         {"TotalPages", ReportToken::Kind::TotalPages},
                                 {"Date", ReportToken::Kind::Date},          {"DateTime", ReportToken::Kind::DateTime},
                                 {"DateTime#", ReportToken::Kind::DateTime}, {"Line#", ReportToken::Kind::Line}};
    for (const Word &w : words)
        if (e.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return {w.kind, expr, {}, {}};
    // The four leading characters and the closing parenthesis are cut off, so "SUM(ds.qty)" refers
    // to ds.qty. The token keeps the whole expression as its text.
    if (e.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive) && e.endsWith(QLatin1Char(')'))) {
        ReportToken t = reference(e.mid(4, e.size() - 5), tmpl);
        t.kind = ReportToken::Kind::Sum;
        t.text = expr;
        return t;
    }
    return reference(expr, tmpl);
}

} // namespace

QList<ReportToken> parse(const QString &text, const ReportTemplate &tmpl)
{
    QList<ReportToken> out;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The closing bracket, skipping quoted names.
        qsizetype j = i + 1;
        // Each quote toggles quoting. In `[a."x]y"]` the first ] lies inside quotes and the second
        // one closes, giving the expression `a."x]y"`.
        bool quoted = false;
        for (; j < text.size(); ++j) {
            if (text.at(j) == QLatin1Char('"'))
                quoted = !quoted;
            else if (text.at(j) == QLatin1Char(']') && !quoted)
                break;
        }
        if (j >= text.size()) { // no closing bracket: the rest is text
            literal += text.mid(i);
            break;
        }
        // The literal gathered so far is flushed before each expression, so tokens keep text
        // order. "Page [Page#] of [TotalPages]" gives Literal "Page ", Page, Literal " of ",
        // TotalPages.
        if (!literal.isEmpty())
            out.append({ReportToken::Kind::Literal, literal, {}, {}});
        literal.clear();
        out.append(expression(text.mid(i + 1, j - i - 1), tmpl));
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.append({ReportToken::Kind::Literal, literal, {}, {}});
    return out;
}

QString format(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A date pattern containing y or M is used as given. Otherwise a time of exactly 00:00 prints
    // the day only, and any other time adds hh:mm:ss.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return {};
        if (!pattern.isEmpty() && (pattern.contains(QLatin1Char('y')) || pattern.contains(QLatin1Char('M'))))
            return dt.toString(pattern);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // Only Decimal, int, long long and double count as numbers. Every other type, numeric strings
    // included, prints through toString.
    std::optional<Decimal> number;
    if (value.canConvert<Decimal>() && value.typeId() == QMetaType::fromType<Decimal>().id())
        number = value.value<Decimal>();
    else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
             || value.typeId() == QMetaType::Double)
        number = Decimal::fromVariant(value);
    if (!number)
        return value.toString();
    // A pattern with neither 0 nor # is ignored, and the number prints as stored.
    if (!pattern.contains(QLatin1Char('0')) && !pattern.contains(QLatin1Char('#')))
        return number->toString();
    // Decimal places are the characters after the first dot: "#,##0.00" (size 8, dot at 5) gives 8
    // - 5 - 1 = 2, and "0" gives 0.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const int places = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    QString plain = number->toString(places);
    if (!pattern.contains(QLatin1Char(',')))
        return plain;
    // Thousands separators in the whole part.
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    // Commas go in from the right every three digits: "1234567" becomes "1234,567" and then
    // "1,234,567". The sign was removed first so that "-123456" does not become "-,123,456".
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

bool truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::fromType<Decimal>().id())
        return !value.value<Decimal>().isZero();
    // Any other type is compared as trimmed text, so an Int 1 or the strings "y" and "TRUE" count
    // as true, and any other text counts as false.
    const QString s = value.toString().trimmed();
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || s == QStringLiteral("是") || s.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

} // namespace tevaro::ReportExpression
