#include "SqliteGuards.h"

#include "SchemaSource.h"

namespace tevaro {

namespace {

const QString canonicalTime = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', %1)");

// The value a column holds after normalising `expr`, or nothing when the
// column's type needs no normalising.
QString normalised(const ColumnDef &c, const QString &expr)
{
    if (c.identity)
        return QString();
    switch (c.type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money:
        return QStringLiteral("round(%1, %2)").arg(expr).arg(c.writeScale());
    case ColumnDef::Type::Int:
        return QStringLiteral("CAST(round(%1) AS INTEGER)").arg(expr);
    case ColumnDef::Type::DateTime:
        return canonicalTime.arg(expr);
    default:
        return QString();
    }
}

QStringList normalisingTriggers(const TableDef &t)
{
    QStringList cols, sets, tests;
    for (const ColumnDef &c : t.columns) {
        const QString value = normalised(c, c.name);
        if (value.isEmpty())
            continue;
        cols << c.name;
        sets << c.name + QLatin1String(" = ") + value;
        // round(5) is 5.0, which compares equal to 5: whole numbers pass as they are.
        tests << QStringLiteral("NEW.%1 IS NOT %2").arg(c.name, normalised(c, QLatin1String("NEW.") + c.name));
    }
    if (cols.isEmpty())
        return {};
    const QString when = tests.join(QLatin1String(" OR "));
    const QString body = QStringLiteral("BEGIN\n  UPDATE %1 SET %2 WHERE rowid = NEW.rowid;\nEND")
                             .arg(t.name, sets.join(QLatin1String(", ")));
    return {QStringLiteral("CREATE TRIGGER norm_%1_ins AFTER INSERT ON %1 FOR EACH ROW\nWHEN %2\n%3")
                .arg(t.name, when, body),
            QStringLiteral("CREATE TRIGGER norm_%1_upd AFTER UPDATE OF %2 ON %1 FOR EACH ROW\nWHEN %3\n%4")
                .arg(t.name, cols.join(QLatin1String(", ")), when, body)};
}

// A renamed key carries its new spelling into the referencing rows. Rows the
// engine's own cascade already rewrote no longer match the old value (unless
// only the case changed, when they are set to the same text again).
QStringList cascadeTriggers(const TableDef &child)
{
    QStringList out;
    for (const ForeignKeyDef &fk : child.foreignKeys) {
        if (!fk.updateCascade || fk.columns.size() != 1)
            continue;
        const QString &col = fk.columns.first();
        const QString &ref = fk.refColumns.first();
        out << QStringLiteral("CREATE TRIGGER cascade_%1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW\n"
                              "WHEN NEW.%2 IS NOT OLD.%2 COLLATE BINARY\n"
                              "BEGIN\n  UPDATE %4 SET %5 = NEW.%2 WHERE %5 = OLD.%2;\nEND")
                   .arg(fk.name, ref, fk.refTable, child.name, col);
    }
    return out;
}

} // namespace

QStringList SqliteGuards::statements(const SchemaSource &source)
{
    QStringList out;
    for (const TableDef &t : source.tables()) {
        out += normalisingTriggers(t);
        out += cascadeTriggers(t);
    }
    return out;
}

} // namespace tevaro
