/*
 * Reads the line-based table source into lists of table definitions, serves the compiled-in
 * account-set and catalog sources, and offers small helpers for SQL resources. parse walks the
 * text line by line, keeping a pointer to the table being filled. Each line loses its comment and
 * spare whitespace, then is tried as a table header, a key, a foreign key and finally a column;
 * the first line that fits none ends the parse with its line number. Keys must name columns
 * declared above them, while foreign keys are checked only after every table is read, so they may
 * point at tables further down. accountSet and catalog parse their resource once, on first use,
 * and return that same object afterwards.
 */
#include "SchemaSource.h"

#include <QFile>
#include <QRegularExpression>

namespace tevaro {

namespace {

// Empty pieces are dropped, so "(a,,b)" and "(a, b)" both give {"a", "b"}.
QStringList columnList(const QString &inner)
{
    QStringList out;
    for (const QString &p : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed();
    return out;
}

bool parseType(const QString &token, ColumnDef &c)
{
    // The token arrives lowercased, so "VARCHAR(20)" matches and gives length 20. A zero length,
    // or a scale above the precision as in numeric(4,6), makes the type unknown.
    static const QRegularExpression varcharRe(QStringLiteral("^varchar\\((\\d+)\\)$"));
    static const QRegularExpression numericRe(QStringLiteral("^numeric\\((\\d+),(\\d+)\\)$"));
    const QString t = token.toLower();
    if (auto m = varcharRe.match(t); m.hasMatch()) {
        c.type = ColumnDef::Type::Varchar;
        c.length = m.captured(1).toInt();
        return c.length > 0;
    }
    if (auto m = numericRe.match(t); m.hasMatch()) {
        c.type = ColumnDef::Type::Numeric;
        c.precision = m.captured(1).toInt();
        c.scale = m.captured(2).toInt();
        return c.precision > 0 && c.scale <= c.precision;
    }
    static const QList<std::pair<QString, ColumnDef::Type>> simple = {
        {QStringLiteral("money"), ColumnDef::Type::Money},     {QStringLiteral("datetime"), ColumnDef::Type::DateTime},
        {QStringLiteral("bit"), ColumnDef::Type::Bit},         {QStringLiteral("int"), ColumnDef::Type::Int},
        {QStringLiteral("float"), ColumnDef::Type::Float},     {QStringLiteral("image"), ColumnDef::Type::Image},
    };
    for (const auto &[name, type] : simple) {
        if (t == name) {
            c.type = type;
            // money carries no digits of its own, so it gets numeric(19,4)'s precision and scale
            // for whatever later reads them.
            if (type == ColumnDef::Type::Money) {
                c.precision = 19;
                c.scale = 4;
            }
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<SchemaSource> SchemaSource::parse(const QString &text, QString *error)
{
    static const QRegularExpression keyRe(
        QStringLiteral("^(primary key|unique|index)\\s+(\\w+)\\s*\\(([^)]*)\\)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fkRe(
        QStringLiteral("^foreign key\\s+(\\w+)\\s*\\(([^)]*)\\)\\s+references\\s+(\\w+)\\s*\\(([^)]*)\\)((?:\\s+on\\s+(?:update|delete)\\s+cascade)*)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colRe(
        QStringLiteral("^(\\w+)\\s+(\\w+(?:\\(\\d+(?:,\\d+)?\\))?)((?:\\s+not null)?)((?:\\s+identity\\(\\d+,\\d+\\))?)(?:\\s+default\\s+(.+))?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identRe(QStringLiteral("identity\\((\\d+),(\\d+)\\)"));

    SchemaSource src;
    TableDef *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns std::nullopt_t, which converts to the empty optional at each return. Line numbers
    // are 1-based, and *error is written only when a pointer was given.
    auto fail = [&](int lineNo, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
        return std::nullopt;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A comment starts with '#' outside quotes; quoted defaults never hold '#'.
        if (const int hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        // Collapses runs of whitespace to one space and trims, so indented lines match and the
        // patterns need only single spaces. A type written with a space inside its parentheses,
        // such as "numeric(18, 4)", still fits no pattern and fails as unreadable.
        line = line.simplified();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("table "), Qt::CaseInsensitive)) {
            // current is taken again after each append, because appending may move the list's
            // elements.
            src.m_tables.append(TableDef());
            current = &src.m_tables.last();
            // "table CGDD001" gives the name "CGDD001".
            current->name = line.mid(6).trimmed();
            continue;
        }
        if (!current)
            return fail(i + 1, QStringLiteral("item outside a table"));
        if (auto m = keyRe.match(line); m.hasMatch()) {
            const QString kind = m.captured(1).toLower();
            KeyDef k{m.captured(2), columnList(m.captured(3))};
            for (const QString &col : k.columns)
                if (!current->column(col))
                    return fail(i + 1, QStringLiteral("unknown column %1").arg(col));
            // A second primary key line replaces the first, and an index line becomes a non-unique
            // index.
            if (kind == QLatin1String("primary key"))
                current->primaryKey = k;
            else if (kind == QLatin1String("unique"))
                current->uniques.append(k);
            else
                current->indexes.append(IndexDef{k.name, k.columns, false});
            continue;
        }
        if (auto m = fkRe.match(line); m.hasMatch()) {
            ForeignKeyDef fk;
            fk.name = m.captured(1);
            fk.columns = columnList(m.captured(2));
            fk.refTable = m.captured(3);
            fk.refColumns = columnList(m.captured(4));
            // Only the words matter: either order works, and a clause may repeat.
            const QString actions = m.captured(5).toLower();
            fk.updateCascade = actions.contains(QLatin1String("update"));
            fk.deleteCascade = actions.contains(QLatin1String("delete"));
            current->foreignKeys.append(fk);
            continue;
        }
        // Example: "Qty numeric(18,4) not null default 0" gives name Qty, precision 18, scale 4,
        // notNull set and default "0".
        if (auto m = colRe.match(line); m.hasMatch()) {
            ColumnDef c;
            c.name = m.captured(1);
            if (!parseType(m.captured(2), c))
                return fail(i + 1, QStringLiteral("unknown type %1").arg(m.captured(2)));
            c.notNull = !m.captured(3).isEmpty();
            if (auto im = identRe.match(m.captured(4)); im.hasMatch()) {
                c.identity = true;
                c.identitySeed = im.captured(1).toInt();
                c.identityStep = im.captured(2).toInt();
            }
            // The default is kept as written, and is empty when absent.
            c.defaultValue = m.captured(5).trimmed();
            current->columns.append(c);
            continue;
        }
        return fail(i + 1, QStringLiteral("cannot read: %1").arg(line));
    }
    // References must name tables and columns of this source.
    for (const TableDef &t : src.m_tables) {
        for (const ForeignKeyDef &fk : t.foreignKeys) {
            // Lookups are case-insensitive, so a reference may differ in letter case from the
            // declaration.
            const TableDef *ref = src.table(fk.refTable);
            if (!ref)
                return fail(0, QStringLiteral("%1 references unknown table %2").arg(fk.name, fk.refTable));
            for (const QString &col : fk.columns + QStringList())
                if (!t.column(col))
                    return fail(0, QStringLiteral("%1: unknown column %2").arg(fk.name, col));
            for (const QString &col : fk.refColumns)
                if (!ref->column(col))
                    return fail(0, QStringLiteral("%1: unknown referenced column %2").arg(fk.name, col));
        }
    }
    return src;
}

// The first table whose name matches ignoring case wins.
const TableDef *SchemaSource::table(const QString &name) const
{
    for (const TableDef &t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

static const SchemaSource &loadCompiled(const QString &path)
{
    QString error;
    auto parsed = SchemaSource::parse(readResource(path), &error);
    if (!parsed)
        qFatal("broken table source %s: %s", qPrintable(path), qPrintable(error));
    return *new SchemaSource(std::move(*parsed)); // lives for the whole run
}

const SchemaSource &SchemaSource::accountSet()
{
    // A function-local static, so the resource is parsed once, on the first call, and later calls
    // get the same object.
    static const SchemaSource &s = loadCompiled(QStringLiteral(":/schema/tables.schema"));
    return s;
}

const SchemaSource &SchemaSource::catalog()
{
    static const SchemaSource &s = loadCompiled(QStringLiteral(":/schema/catalog.schema"));
    return s;
}

// Only the first listed table that has the column decides: with {"A", "B"}, where A keeps Qty as
// float, the answer is none even if B keeps it as numeric. Tables the account set lacks are
// skipped.
std::optional<int> numericScale(const QStringList &tables, const QString &column)
{
    for (const QString &name : tables) {
        const TableDef *t = SchemaSource::accountSet().table(name);
        const ColumnDef *c = t ? t->column(column) : nullptr;
        if (c)
            return c->type == ColumnDef::Type::Numeric ? std::optional<int>(c->scale) : std::nullopt;
    }
    return std::nullopt;
}

QString documentHeaderOf(const QString &lineTable)
{
    // Other names come back unchanged, so "CGDD001" stays "CGDD001".
    return lineTable.endsWith(QLatin1String("002")) ? lineTable.chopped(3) + QLatin1String("001") : lineTable;
}

QStringList splitStatements(const QString &sql)
{
    QStringList out;
    QString current;
    for (const QString &line : sql.split(QLatin1Char('\n'))) {
        // The separator must trim to exactly "--;;" and is not kept in either statement.
        if (line.trimmed() == QLatin1String("--;;")) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += line + QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    // A chunk made only of comments is no statement.
    QStringList statements;
    // Only whole lines starting with "--" count as comments: "-- note\n--;;\nSELECT 1" gives just
    // "SELECT 1".
    for (const QString &chunk : out) {
        bool hasCode = false;
        for (const QString &l : chunk.split(QLatin1Char('\n'))) {
            const QString t = l.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
                hasCode = true;
                break;
            }
        }
        if (hasCode)
            statements << chunk;
    }
    return statements;
}

// Gives an empty string when the file cannot be opened; the contents are read as UTF-8.
QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace tevaro
