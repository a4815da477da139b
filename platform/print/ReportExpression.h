#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace tevaro {

struct ReportTemplate;

// A text of a template cut into literal parts and [expressions]:
// [dataset.field] or [别名."字段别名"], [Page#], [TotalPages], [Date],
// [DateTime], [Line#] and [SUM(dataset.field)]. Names are resolved through
// the template's aliases when parsed; nothing else is evaluated (no scripts,
// no SQL).
struct ReportToken
{
    enum class Kind { Literal, Field, Sum, Page, TotalPages, Date, DateTime, Line };
    Kind kind = Kind::Literal;
    QString text;     // the literal, or the expression as written
    QString dataset;  // component name after alias resolution
    QString field;    // field name after alias resolution
};

namespace ReportExpression {

QList<ReportToken> parse(const QString &text, const ReportTemplate &tmpl);
// A value as printed: numbers by a "0.00" / "#,##0.00" pattern (as stored
// without one), dates by a date pattern (day, or day and time when it has one).
QString format(const QVariant &value, const QString &pattern);
// A value taken as a condition (check boxes): true, non-zero, "是", "1", "Y".
bool truthy(const QVariant &value);

} // namespace ReportExpression
} // namespace tevaro
