/*
 * Fills a ReportData for a print definition, one dataset after another, from the dataset's schema
 * table. Each dataset's fields are the table's non-image columns followed by its lookup fields,
 * and read() produces row values in that same order, converting them by column type. Datasets are
 * handled in definition order, so a linked dataset can use an earlier dataset as its master. The
 * first failure ends loading with nullopt and a message.
 */
#include "PrintDataLoader.h"

#include "DbError.h"
#include "Decimal.h"
#include "SchemaSource.h"
#include "SqlDate.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

QVariant value(const ColumnDef &c, const QVariant &raw)
{
    // A SQL NULL and a missing value both become an invalid QVariant, whatever the column type.
    if (!raw.isValid() || raw.isNull())
        return {};
    switch (c.type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money:
    case ColumnDef::Type::Int:
    case ColumnDef::Type::Float: {
        // A value Decimal cannot parse becomes null instead of an error.
        const auto d = Decimal::fromVariant(raw);
        if (!d)
            return {};
        // Both engines print the same digits: the column's scale, or the
        // value without trailing zeros where the column has none.
        return QVariant::fromValue(c.type == ColumnDef::Type::Numeric ? d->rounded(c.scale)
                                   : c.type == ColumnDef::Type::Money ? d->rounded(2)
                                                                      : d->normalized());
    }
    case ColumnDef::Type::DateTime:
        return SqlDate::read(raw);
    case ColumnDef::Type::Bit:
        // Accepts either numeric or textual truth: 1 and "True" give true, 0 and "false" give
        // false.
        return raw.toInt() != 0 || raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case ColumnDef::Type::Image:
        return {};
    case ColumnDef::Type::Varchar:
        break;
    }
    return raw.toString();
}

bool read(const QSqlDatabase &db, const TableDef &table, const PrintDataSetDef &def, const QString &where,
          const QVariantList &params, ReportDataSet &out, QString *error)
{
    // Image columns are never selected; the same filter appears when converting rows, which keeps
    // query positions aligned with columns.
    QStringList columns;
    for (const ColumnDef &c : table.columns)
        if (c.type != ColumnDef::Type::Image)
            columns << c.name;
    QString order = def.order;
    // Without an explicit order, rows come in primary key order; a table with neither gets no
    // ORDER BY.
    if (order.isEmpty() && table.primaryKey)
        order = table.primaryKey->columns.join(QLatin1String(", "));
    QStringList selected = columns;
    for (const PrintLookupDef &l : def.lookups)
        selected << QStringLiteral("(SELECT l.%1 FROM %2 l WHERE l.%3 = %4.%5)")
                        .arg(l.shown, l.table, l.key, table.name, l.source);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1String(", ")), table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // Parameters bind positionally to the ? marks in the where text, in list order.
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *error = QStringLiteral("读取%1失败: %2").arg(def.name, errorText(q.lastError()));
        return false;
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        int i = 0;
        for (const ColumnDef &c : table.columns)
            if (c.type != ColumnDef::Type::Image)
                row << value(c, q.value(i++));
        for (qsizetype l = 0; l < def.lookups.size(); ++l) {
            const QVariant v = q.value(i++);
            // Lookup results are kept as text, not converted by type.
            row << (v.isNull() ? QVariant() : QVariant(v.toString()));
        }
        // Rows are appended, so several calls on one dataset, as the chunked linked reads make,
        // accumulate.
        out.rows << row;
    }
    return true;
}

} // namespace

std::optional<ReportData> PrintDataLoader::load(const QSqlDatabase &db, const PrintDialogDef &def,
                                                const QString &number, QString *error)
{
    QString dummy;
    // A null error pointer still gives the code somewhere to write messages.
    QString &err = error ? *error : dummy;
    ReportData data;
    for (const PrintDataSetDef &d : def.datasets) {
        const TableDef *table = SchemaSource::accountSet().table(d.table);
        if (!table) {
            err = QStringLiteral("打印数据集%1的表%2不存在.").arg(d.name, d.table);
            return std::nullopt;
        }
        ReportDataSet set;
        set.name = d.name;
        // Field names are added in the order read() produces values, so field indexes match row
        // positions.
        for (const ColumnDef &c : table->columns)
            if (c.type != ColumnDef::Type::Image)
                set.addField(c.name);
        for (const PrintLookupDef &l : d.lookups)
            set.addField(l.field);
        bool ok = true;
        switch (d.rows) {
        case PrintDataSetDef::Rows::All:
            ok = read(db, *table, d, {}, {}, set, &err);
            break;
        case PrintDataSetDef::Rows::Document:
            // Document rows are those whose configured field equals the given document number.
            ok = read(db, *table, d, d.field + QStringLiteral(" = ?"), {number}, set, &err);
            break;
        case PrintDataSetDef::Rows::ReportType:
            ok = read(db, *table, d, d.field + QStringLiteral(" = ?"), {def.reportType}, set, &err);
            break;
        case PrintDataSetDef::Rows::Linked: {
            set.master = d.master;
            set.masterField = d.masterField;
            set.keyField = d.field;
            // The master must be a dataset already loaded above that has the master field;
            // otherwise loading fails.
            const ReportDataSet *master = data.find(d.master);
            const int column = master ? master->fieldIndex(d.masterField) : -1;
            if (column < 0) {
                err = QStringLiteral("打印数据集%1的主数据集%2有误.").arg(d.name, d.master);
                return std::nullopt;
            }
            // Only the rows the master names, a bounded number of keys a query.
            QSet<QString> seen;
            QVariantList keys;
            for (const QVariantList &row : master->rows) {
                // Keys are trimmed and deduplicated, and blank keys are skipped, so each distinct
                // key is queried once.
                const QString key = row.value(column).toString().trimmed();
                if (!key.isEmpty() && !seen.contains(key)) {
                    seen.insert(key);
                    keys << key;
                }
            }
            // Example: 450 keys give three queries of 200, 200 and 50 marks; no keys give no query
            // and an empty dataset.
            for (qsizetype at = 0; ok && at < keys.size(); at += 200) {
                const QVariantList chunk = keys.mid(at, 200);
                QStringList marks(chunk.size(), QStringLiteral("?"));
                ok = read(db, *table, d, QStringLiteral("%1 IN (%2)").arg(d.field, marks.join(QLatin1Char(','))),
                          chunk, set, &err);
            }
            break;
        }
        }
        if (!ok)
            return std::nullopt;
        data.add(set);
    }
    return data;
}

} // namespace tevaro
