#include "SqliteGuards.h"

#include "Decimal.h"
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
    return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW\nWHEN %3\n%4")
                .arg(SqliteGuards::roundingGuard(t.name, true), t.name, when, body),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW\nWHEN %4\n%5")
                .arg(SqliteGuards::roundingGuard(t.name, false), cols.join(QLatin1String(", ")), t.name, when, body)};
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

// The tables the tills write, and the stock rows their sales move. A till is
// another program on the same file: it may well connect with the engine's
// defaults, under which foreign keys are not enforced. Their references are
// therefore kept by triggers too (with foreign keys on, the engine's own
// check would refuse the same rows).
bool guardedChild(const TableDef &t)
{
    for (const char *name : {"spxs_m", "spxs_s", "syfk", "SPKCDA"})
        if (t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QString refused = QStringLiteral("BEGIN\n  SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');\nEND");

QStringList referenceTriggers(const TableDef &child)
{
    QStringList out;
    if (!guardedChild(child))
        return out;
    for (const ForeignKeyDef &fk : child.foreignKeys) {
        if (fk.columns.size() != 1)
            continue;
        const QString &col = fk.columns.first();
        const QString &ref = fk.refColumns.first();
        // The row written must name an existing row.
        const QString missing = QStringLiteral("NEW.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.%1)")
                                    .arg(col, fk.refTable, ref);
        out << QStringLiteral("CREATE TRIGGER ref_%1_ins BEFORE INSERT ON %2 FOR EACH ROW\nWHEN %3\n%4")
                   .arg(fk.name, child.name, missing, refused)
            << QStringLiteral("CREATE TRIGGER ref_%1_upd BEFORE UPDATE OF %2 ON %3 FOR EACH ROW\nWHEN %4\n%5")
                   .arg(fk.name, col, child.name, missing, refused);
        // The named row goes only with its rows (cascade) or not at all.
        if (fk.deleteCascade)
            out << QStringLiteral("CREATE TRIGGER ref_%1_del AFTER DELETE ON %2 FOR EACH ROW\n"
                                  "BEGIN\n  DELETE FROM %3 WHERE %4 = OLD.%5;\nEND")
                       .arg(fk.name, fk.refTable, child.name, col, ref);
        else
            out << QStringLiteral("CREATE TRIGGER ref_%1_del BEFORE DELETE ON %2 FOR EACH ROW\n"
                                  "WHEN EXISTS (SELECT 1 FROM %3 WHERE %4 = OLD.%5)\n%6")
                       .arg(fk.name, fk.refTable, child.name, col, ref, refused);
        // A key its rows name without cascade keeps its value (a change of
        // letter case only still names the same rows, as on the server).
        if (!fk.updateCascade)
            out << QStringLiteral("CREATE TRIGGER ref_%1_key BEFORE UPDATE OF %2 ON %3 FOR EACH ROW\n"
                                  "WHEN NEW.%2 IS NOT OLD.%2 COLLATE NOCASE AND EXISTS (SELECT 1 FROM %4 WHERE %5 = OLD.%2)\n%6")
                       .arg(fk.name, ref, fk.refTable, child.name, col, refused);
    }
    return out;
}

// The value of `expr` (a column of scale `scale`), once rounded as the
// normalising triggers round it, reads back as the figure it stands for and
// has a double of its own: the same test as Decimal::heldByDouble. Most
// values pass on the first comparison.
QString heldByDouble(const QString &expr, int scale)
{
    const QString limit = QString::number(Decimal::doubleExactLimit(scale));
    if (scale == 0)
        return QStringLiteral("abs(%1) < %2.0").arg(expr, limit);
    return QStringLiteral("(abs(%1) < 1e%2 OR (abs(round(%1, %3)) < %4.0 AND round(%1, %3) = round(%1, %5)))")
        .arg(expr)
        .arg(15 - scale)
        .arg(scale)
        .arg(limit)
        .arg(scale - 1);
}

} // namespace

namespace {

QStringList exactColumns(const TableDef &t)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        if (c.isDecimal() && !c.identity)
            cols << c.name;
    return cols;
}

} // namespace

QString SqliteGuards::inexactFigure(const TableDef &table, const QString &row)
{
    QStringList refused;
    for (const ColumnDef &c : table.columns)
        if (c.isDecimal() && !c.identity)
            refused << QStringLiteral("NOT ") + heldByDouble(row + QLatin1Char('.') + c.name, c.writeScale());
    return refused.join(QLatin1String(" OR "));
}

QStringList SqliteGuards::exactFigures(const SchemaSource &source)
{
    QStringList out;
    for (const TableDef &t : source.tables()) {
        const QStringList cols = exactColumns(t);
        if (cols.isEmpty())
            continue;
        // Worded as the range check of a column is, so every writer reads
        // the refusal as a number out of range.
        const QString when = inexactFigure(t, QStringLiteral("NEW"));
        const QString body =
            QStringLiteral("BEGIN\n  SELECT RAISE(ABORT, 'CHECK constraint failed: a number of %1 out of range');\nEND")
                .arg(t.name);
        out << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW\nWHEN %3\n%4")
                   .arg(exactGuard(t.name, true), t.name, when, body)
            << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW\nWHEN %4\n%5")
                   .arg(exactGuard(t.name, false), cols.join(QLatin1String(", ")), t.name, when, body);
    }
    return out;
}

QString SqliteGuards::exactGuard(const QString &table, bool onInsert)
{
    return QStringLiteral("exact_%1_%2").arg(table, onInsert ? QLatin1String("ins") : QLatin1String("upd"));
}

QStringList SqliteGuards::statements(const SchemaSource &source)
{
    QStringList out;
    for (const TableDef &t : source.tables()) {
        out += normalisingTriggers(t);
        out += cascadeTriggers(t);
        out += referenceTriggers(t);
    }
    return out;
}

QString SqliteGuards::roundingGuard(const QString &table, bool onInsert)
{
    return QStringLiteral("norm_%1_%2").arg(table, onInsert ? QLatin1String("ins") : QLatin1String("upd"));
}

bool SqliteGuards::isGuard(const QString &triggerName)
{
    // The prefixes the statements above give their triggers.
    for (const char *prefix : {"norm_", "cascade_", "ref_"})
        if (triggerName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace tevaro
