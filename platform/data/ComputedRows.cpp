#include "ComputedRows.h"

#include "BlockQuerySql.h"
#include "DbError.h"
#include "Dialect.h"
#include "KeysetOrder.h"

#include <QAtomicInt>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tevaro {

namespace {

// Table names are unique in the process, so a table still being dropped
// never meets the next one.
QString nextTableName()
{
    static QAtomicInt next;
    return QStringLiteral("tv_rows_%1").arg(next.fetchAndAddRelaxed(1) + 1);
}

bool isPostgres(const QSqlDatabase &db)
{
    return Dialect::of(db).backend() == Backend::Postgres;
}

// " FROM <from> WHERE <where>" of a source, its values appended to *params.
QString fromWhere(const BlockSource &source, QVariantList *params)
{
    QString sql = QLatin1String(" FROM ") + source.from;
    *params += source.fromParams;
    if (!source.where.isEmpty()) {
        sql += QLatin1String(" WHERE ") + source.where;
        *params += source.whereParams;
    }
    return sql;
}

void appendOnce(QStringList *list, const QString &name)
{
    if (!list->contains(name, Qt::CaseInsensitive))
        *list << name.toLower();
}

} // namespace

ComputedRows::~ComputedRows()
{
    drop();
}

namespace {

// The order of grouped rows as a grouping: the order's terms (the key's
// included), then the other grouping columns. Empty when a term is not a
// grouping column.
QList<KeysetOrder::Term> groupingInOrder(const KeysetOrder &order, const QStringList &by)
{
    QList<KeysetOrder::Term> terms;
    QStringList named;
    for (const KeysetOrder::Term &t : order.terms()) {
        if (!by.contains(t.column, Qt::CaseInsensitive))
            return {};
        terms << t;
        named << t.column.toLower();
    }
    for (const QString &g : by)
        if (!named.contains(g.toLower())) {
            terms << KeysetOrder::Term{g.toLower(), false};
            named << g.toLower();
        }
    return terms;
}

} // namespace

std::optional<BlockSource> ComputedRows::compute(const QSqlDatabase &db, const BlockSource &source, QString *error)
{
    drop();
    m_db = db;
    QStringList keys;
    for (const QString &k : source.keyColumns)
        keys << k.toLower();
    const bool pg = isPostgres(db);
    const Backend backend = Dialect::of(db).backend();
    const KeysetOrder order(backend, source.order, keys, source.keyMayBeNull);

    // Grouped rows whose order is made of grouping columns are grouped and
    // numbered by one statement: grouped by the order's columns first and
    // ordered by the same list, the lines are sorted once (the embedded
    // engine sorts a grouping apart from a following ORDER BY otherwise).
    // The rows are the same: the order's terms tell the groups apart, so
    // the grouping columns after them change no row's place.
    const QList<KeysetOrder::Term> grouping =
        source.grouped.by.isEmpty() ? QList<KeysetOrder::Term>() : groupingInOrder(order, source.grouped.by);
    // The rows computed: what they select and what follows it (FROM …,
    // and GROUP BY … when grouped here), with its values.
    QString rowsSelect, tail, orderBy = order.orderBy();
    QVariantList params;
    if (!grouping.isEmpty()) {
        const KeysetOrder groupOrder(backend, grouping, keys, source.keyMayBeNull);
        QStringList by;
        for (const KeysetOrder::Term &t : grouping)
            by << t.column;
        rowsSelect = source.grouped.select;
        tail = QLatin1String(" FROM ") + source.grouped.from + QLatin1String(" GROUP BY ") + by.join(QLatin1String(", "));
        params = source.fromParams;
        orderBy = groupOrder.orderBy();
    } else {
        // What a block reads of the source: its fields, the key and the order.
        QStringList fields;
        for (const QString &f : source.fields)
            appendOnce(&fields, f);
        if (!fields.isEmpty()) {
            for (const QString &k : keys)
                appendOnce(&fields, k);
            for (const KeysetOrder::Term &t : source.order)
                appendOnce(&fields, t.column);
        }
        rowsSelect = fields.isEmpty() ? QStringLiteral("*") : fields.join(QLatin1String(", "));
        tail = fromWhere(source, &params);
    }
    QStringList names;
    const QStringList types =
        columnTypes(db, QLatin1String("SELECT ") + rowsSelect + tail + QLatin1String(" LIMIT 0"), params, &names, error);
    if (types.isEmpty())
        return std::nullopt;

    const QString table = nextTableName();
    QStringList columns = {numberColumn() + (pg ? QLatin1String(" bigint NOT NULL") : QLatin1String(" INTEGER PRIMARY KEY"))};
    for (int i = 0; i < names.size(); ++i)
        columns << names[i] + QLatin1Char(' ') + types[i];
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table, columns.join(QLatin1String(", "))))) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    // Numbered in the order the source shows its rows (its key the
    // tie-break). The embedded engine numbers the rows it inserts in the
    // order they come (a new table's rowid counts up from 1): a window
    // function there would keep a grouped view from being merged into the
    // statement and sort its rows twice more.
    // Grouped here, the grouping's own select list fills the columns; else
    // the columns as the probe named them.
    const QString select = names.join(QLatin1String(", "));
    if (grouping.isEmpty())
        rowsSelect = select;
    const QString insert =
        pg ? QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ROW_NUMBER() OVER (ORDER BY %4), %5")
                     .arg(table, numberColumn(), select, orderBy, rowsSelect)
                 + tail
           : QStringLiteral("INSERT INTO %1 (%2) SELECT %3").arg(table, select, rowsSelect) + tail
                 + QLatin1String(" ORDER BY ") + orderBy;
    QSqlQuery fill(db);
    bool ok = BlockQuerySql::run(fill, insert, params);
    if (ok) {
        m_rows = fill.numRowsAffected();
        fill.finish();
    } else {
        *error = errorText(fill.lastError());
    }
    // The server's table gets the index the embedded engine's number is.
    if (ok && pg && !q.exec(QStringLiteral("CREATE UNIQUE INDEX %1_n ON %1 (%2)").arg(table, numberColumn()))) {
        *error = errorText(q.lastError());
        ok = false;
    }
    m_table = table;
    if (!ok) {
        drop();
        return std::nullopt;
    }

    BlockSource computed;
    computed.from = table;
    computed.fields = names;
    computed.keyColumns = {numberColumn()};
    computed.numbered = true;
    return computed;
}

QStringList ComputedRows::columnTypes(const QSqlDatabase &db, const QString &probe, const QVariantList &params,
                                      QStringList *names, QString *error) const
{
    // The columns as the statement describes them, without reading a row.
    QSqlQuery q(db);
    if (!BlockQuerySql::run(q, probe, params)) {
        *error = errorText(q.lastError());
        return {};
    }
    const QSqlRecord record = q.record();
    QStringList types;
    if (!isPostgres(db)) {
        // No type: every value is kept as the source gave it (a REAL stays a
        // REAL, a date's text a text), and texts compare as the character
        // columns they come from, without regard to case.
        for (int i = 0; i < record.count(); ++i) {
            *names << record.fieldName(i).toLower();
            types << QStringLiteral("COLLATE NOCASE");
        }
        return types;
    }
    // The server's types by their ids (citext and numeric keep how the
    // values compare and their exact digits).
    QStringList marks;
    QVariantList ids;
    for (int i = 0; i < record.count(); ++i) {
        *names << record.fieldName(i).toLower();
        if (!ids.contains(record.field(i).typeID())) {
            ids << record.field(i).typeID();
            marks << QStringLiteral("?");
        }
    }
    QSqlQuery t(db);
    if (!BlockQuerySql::run(t, QStringLiteral("SELECT oid::int, format_type(oid, NULL) FROM pg_type WHERE oid IN (%1)")
                                   .arg(marks.join(QLatin1String(", "))),
                            ids)) {
        *error = errorText(t.lastError());
        return {};
    }
    QHash<int, QString> typeNames;
    while (t.next())
        typeNames.insert(t.value(0).toInt(), t.value(1).toString());
    for (int i = 0; i < record.count(); ++i) {
        const QString type = typeNames.value(record.field(i).typeID());
        if (type.isEmpty()) {
            *error = QStringLiteral("unknown column type of %1").arg(record.fieldName(i));
            names->clear();
            return {};
        }
        types << type;
    }
    return types;
}

void ComputedRows::drop()
{
    const QStringList tables = m_leftOver + (m_table.isEmpty() ? QStringList() : QStringList{m_table});
    m_leftOver.clear();
    m_table.clear();
    m_rows = 0;
    for (const QString &t : tables)
        dropTable(t);
}

void ComputedRows::dropTable(const QString &name)
{
    // Gone with its connection when that was closed.
    if (!m_db.isValid() || !m_db.isOpen())
        return;
    QSqlQuery q(m_db);
    const QString schema = isPostgres(m_db) ? QStringLiteral("pg_temp") : QStringLiteral("temp");
    if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(schema, name)))
        m_leftOver << name; // a statement still reading it: dropped with the next
}

} // namespace tevaro
