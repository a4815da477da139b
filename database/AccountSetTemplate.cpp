/*
 * Builds the seed statements for a new account set. statements() reads the configuration seed
 * file, and the demonstration one after it for that kind, then splits each file into statements.
 * Each statement goes through an Expander, which swaps its {{token}} placeholders for date text or
 * dialect literals built from SchemaParams. An unknown token, a leftover "{{", a setting too long
 * or holding a control character, an empty hash or a missing report file stops the whole build
 * with nullopt and a message. A final dialect statement moves REPORT's id sequence past the seeded
 * ids.
 */
#include "AccountSetTemplate.h"

#include "Dialect.h"
#include "PasswordHash.h"
#include "SchemaSource.h"

#include <QFile>
#include <QRegularExpression>

namespace tevaro {

namespace {

// A setting that goes into a text column: it must fit and hold no control
// characters (they could not be typed at a till either).
bool fits(const QString &value, const QString &table, const QString &column, const QString &what, QString *error)
{
    // If the table or column is not in the schema, the length check is skipped and only the
    // control-character check applies.
    const TableDef *t = SchemaSource::accountSet().table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    // The length is counted in QChars, so a character outside the Basic Multilingual Plane uses
    // two of c->length.
    if (c && value.size() > c->length) {
        *error = QStringLiteral("%1的设置超过%2个字符.").arg(what).arg(c->length);
        return false;
    }
    // Rejects C0 controls below 0x20, tab and newline included, and DEL. Every other character
    // passes.
    for (const QChar ch : value)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) {
            *error = QStringLiteral("%1的设置含有控制字符.").arg(what);
            return false;
        }
    return true;
}

class Expander
{
public:
    Expander(const Dialect &dialect, const SchemaParams &params, const QDate &today)
        : m_dialect(dialect), m_params(params), m_today(today)
    {
    }

    // Replaces every {{token}} of one statement; false (and *error) on a
    // token it does not know or a setting it cannot store.
    bool expand(QString &statement, QString *error) const
    {
        // Matches {{name}}, {{name+N}} or {{name-N}}. For "{{day-3}}", capture 1 is "day" and
        // capture 2 is "-3".
        static const QRegularExpression token(QStringLiteral("\\{\\{(\\w+)([+-]\\d+)?\\}\\}"));
        QString out;
        qsizetype last = 0;
        auto it = token.globalMatch(statement);
        while (it.hasNext()) {
            const auto m = it.next();
            // Copies the text between the previous match and this one unchanged.
            out += QStringView(statement).mid(last, m.capturedStart() - last);
            QString value;
            if (!replacement(m.captured(1), m.captured(2), &value, error))
                return false;
            out += value;
            last = m.capturedEnd();
        }
        out += QStringView(statement).mid(last);
        // A "{{" still present means a token the pattern did not match, such as "{{day+}}", or a
        // substituted value that contains "{{". The message quotes at most 80 characters.
        if (out.contains(QLatin1String("{{"))) {
            *error = QStringLiteral("账套模板有误: %1").arg(out.left(80));
            return false;
        }
        // The statement is rewritten only on success.
        statement = out;
        return true;
    }

private:
    bool replacement(const QString &name, const QString &offset, QString *value, QString *error) const
    {
        // Only the three date tokens take an offset, and they need one. "{{day}}" with no offset
        // reaches unknown(), so the current day must be written "{{day+0}}". "{{ymd+1}}" gives the
        // next day as yyyyMMdd, since toInt reads "+1" as 1.
        if (!offset.isEmpty()) {
            const QDate day = m_today.addDays(offset.toInt());
            // Dates go in bare, not through textLiteral, so any quoting has to come from the seed
            // text.
            if (name == QLatin1String("day"))
                *value = day.toString(QStringLiteral("yyyy-MM-dd"));
            else if (name == QLatin1String("ymd"))
                *value = day.toString(QStringLiteral("yyyyMMdd"));
            else if (name == QLatin1String("yymd"))
                *value = day.toString(QStringLiteral("yyMMdd"));
            else
                return unknown(name, error);
            return true;
        }
        if (name == QLatin1String("operatorPassword")) {
            // A fresh salt for every operator row.
            const QString hash = PasswordHash::hash(m_params.initialOperatorPassword);
            // An empty result from the hasher is treated as a failure, never stored.
            if (hash.isEmpty()) {
                *error = QStringLiteral("无法计算操作员密码的散列值.");
                return false;
            }
            *value = m_dialect.textLiteral(hash);
            return true;
        }
        if (name == QLatin1String("tillSalesPassword")) {
            // Checked against column passw of table qx001 before it is stored as a text literal.
            if (!fits(m_params.tillSalesPassword, QStringLiteral("qx001"), QStringLiteral("passw"),
                      QStringLiteral("销售权限密码"), error))
                return false;
            *value = m_dialect.textLiteral(m_params.tillSalesPassword);
            return true;
        }
        if (name == QLatin1String("demoCashierPassword")) {
            if (!fits(m_params.demoCashierPassword, QStringLiteral("skyda"), QStringLiteral("skypass"),
                      QStringLiteral("演示收银员密码"), error))
                return false;
            *value = m_dialect.textLiteral(m_params.demoCashierPassword);
            return true;
        }
        // The digits are used as written: "{{report12}}" reads report-12.rmf, and "{{report012}}"
        // reads report-012.rmf.
        static const QRegularExpression report(QStringLiteral("^report(\\d+)$"));
        if (const auto m = report.match(name); m.hasMatch())
            return reportTemplate(m.captured(1), value, error);
        return unknown(name, error);
    }

    // A compiled-in template file as the text REPORT keeps: its bytes as
    // upper-case hexadecimal followed by "#", stored as the column's bytes.
    bool reportTemplate(const QString &id, QString *value, QString *error) const
    {
        QFile file(QStringLiteral(":/schema/reports/report-%1.rmf").arg(id));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("账套模板缺少报表 %1.").arg(id);
            return false;
        }
        // For example, the bytes 0x1f 0xa0 become "1FA0#".
        const QString text = QString::fromLatin1(file.readAll().toHex().toUpper()) + QLatin1Char('#');
        *value = m_dialect.backend() == Backend::Sqlite ? QStringLiteral("CAST(%1 AS BLOB)").arg(m_dialect.textLiteral(text))
                                                        : QStringLiteral("CAST(%1 AS bytea)").arg(m_dialect.textLiteral(text));
        return true;
    }

    static bool unknown(const QString &name, QString *error)
    {
        *error = QStringLiteral("账套模板有误: 未知的占位符 %1").arg(name);
        return false;
    }

    const Dialect &m_dialect;
    const SchemaParams &m_params;
    QDate m_today;
};

} // namespace

std::optional<QStringList> AccountSetTemplate::statements(Kind kind, Backend backend, const SchemaParams &params,
                                                          const QDate &today, QString *error)
{
    QString dummy;
    // error may be null, and messages then go to a local string.
    QString &err = error ? *error : dummy;
    const Dialect &dialect = Dialect::of(backend);
    QStringList sources = {QStringLiteral(":/schema/seed-config.sql")};
    if (kind == Kind::Demonstration)
        sources << QStringLiteral(":/schema/seed-demo.sql");

    // An invalid today, such as a default-constructed QDate, falls back to the current date.
    const Expander expander(dialect, params, today.isValid() ? today : QDate::currentDate());
    QStringList out;
    for (const QString &source : sources) {
        // A missing resource and an empty one are both reported as missing.
        const QString text = readResource(source);
        if (text.isEmpty()) {
            err = QStringLiteral("账套模板 %1 缺失.").arg(source);
            return std::nullopt;
        }
        // Taken by value so expand() can rewrite it in place.
        for (QString statement : splitStatements(text)) {
            if (!expander.expand(statement, &err))
                return std::nullopt;
            out << statement;
        }
    }
    // The print templates that belong to both templates keep ids up to 35: the
    // first template a user makes gets 36, as it does on every backend.
    out += dialect.continueIdentity(QStringLiteral("REPORT"), QStringLiteral("id"), FirstFreeReportId);
    return out;
}

} // namespace tevaro
