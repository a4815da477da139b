#include "ComputedRows.h"

#include "BlockQuerySql.h"
#include "DbError.h"
#include "Dialect.h"
#include "KeysetOrder.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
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

// A value bound as SQL NULL, as the driver tells it: besides an empty
// variant, a null text, byte array, date or time.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

// `sql` with each '?' outside quotes replaced by its value, written as
// the driver writes the values of a prepared statement's EXECUTE (quoted
// and escaped by the driver, NULL for a null).
QString withValues(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QString out;
    out.reserve(sql.size() + 32 * params.size());
    QChar quote;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?') && next < params.size()) {
            const QVariant &value = params[next++];
            QSqlField field(QString(), value.metaType());
            if (isNullValue(value))
                field.clear();
            else
                field.setValue(value);
            out += db.driver()->formatValue(field);
            continue;
        }
        out += c;
    }
    return out;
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
    const QString table = nextTableName();
    QStringList names;
    const bool ok = pg ? computeOnServer(db, table, rowsSelect, tail, orderBy, params, &names, error)
                       : computeEmbedded(db, table, grouping.isEmpty(), rowsSelect, tail, orderBy, params, &names, error);
    if (!ok)
        return std::nullopt;

    BlockSource computed;
    computed.from = table;
    computed.fields = names;
    computed.keyColumns = {numberColumn()};
    computed.numbered = true;
    return computed;
}

bool ComputedRows::computeEmbedded(const QSqlDatabase &db, const QString &table, bool selectAsNamed,
                                   const QString &rowsSelect, const QString &tail, const QString &orderBy,
                                   const QVariantList &params, QStringList *names, QString *error)
{
    // The columns as the statement describes them, without reading a row.
    QSqlQuery probe(db);
    if (!BlockQuerySql::run(probe, QLatin1String("SELECT ") + rowsSelect + tail + QLatin1String(" LIMIT 0"), params)) {
        *error = errorText(probe.lastError());
        return false;
    }
    const QSqlRecord record = probe.record();
    probe.finish();
    // No type: every value is kept as the source gave it (a REAL stays a
    // REAL, a date's text a text), and texts compare as the character
    // columns they come from, without regard to case.
    QStringList columns = {numberColumn() + QLatin1String(" INTEGER PRIMARY KEY")};
    for (int i = 0; i < record.count(); ++i) {
        *names << record.fieldName(i).toLower();
        columns << names->last() + QLatin1String(" COLLATE NOCASE");
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table, columns.join(QLatin1String(", "))))) {
        *error = errorText(q.lastError());
        names->clear();
        return false;
    }
    m_table = table;
    // Numbered in the order the source shows its rows (its key the
    // tie-break): the engine numbers the rows it inserts in the order they
    // come (a new table's rowid counts up from 1). A window function would
    // keep a grouped view from being merged into the statement and sort its
    // rows twice more. Grouped here, the grouping's own select list fills
    // the columns; else the columns as the probe named them.
    const QString select = names->join(QLatin1String(", "));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3").arg(table, select, selectAsNamed ? select : rowsSelect)
                           + tail + QLatin1String(" ORDER BY ") + orderBy;
    // The statement reads every line once and looks up the records it
    // joins (goods, parties) for each: beyond the connection's default page
    // cache of 2 MB those pages are read from the file again and again, and
    // the time grows faster than the lines. It runs with a larger cache,
    // which also lets its sorts stay in memory, and the connection gets its
    // own size back at once (the engine lets the pages beyond it go).
    QSqlQuery pragma(db);
    QVariant cache;
    if (pragma.exec(QStringLiteral("PRAGMA main.cache_size")) && pragma.next()) {
        cache = pragma.value(0);
        pragma.finish();
        pragma.exec(QStringLiteral("PRAGMA main.cache_size = -%1").arg(ComputingCacheKb));
    }
    QSqlQuery fill(db);
    const bool ok = BlockQuerySql::run(fill, insert, params);
    if (ok)
        m_rows = fill.numRowsAffected();
    else
        *error = errorText(fill.lastError());
    fill.finish();
    if (cache.isValid())
        pragma.exec(QStringLiteral("PRAGMA main.cache_size = %1").arg(cache.toInt()));
    if (!ok) {
        names->clear();
        drop();
    }
    return ok;
}

bool ComputedRows::computeOnServer(const QSqlDatabase &db, const QString &table, const QString &rowsSelect,
                                   const QString &tail, const QString &orderBy, const QVariantList &params,
                                   QStringList *names, QString *error)
{
    // The table is made by the statement that computes its rows (no probe
    // of the columns, no table declared first, and the rows keep the types
    // the source gives them). Such a statement cannot be prepared, so its
    // values go into its text as the driver writes them for a prepared
    // statement's EXECUTE. It runs in one process, as an INSERT … SELECT
    // would: for a result of some thousand rows the workers of a parallel
    // plan cost more than they save (the promotion sales over 500,000 till
    // lines took 160 ms with one, 100 ms without). SET LOCAL lasts as long
    // as the statement sent with it.
    const QString create =
        QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 0; "
                       "CREATE TEMP TABLE %1 AS SELECT ROW_NUMBER() OVER (ORDER BY %2) AS %3, %4")
            .arg(table, orderBy, numberColumn(), rowsSelect)
        + tail;
    QSqlQuery fill(db);
    if (!fill.exec(withValues(db, create, params))) {
        *error = errorText(fill.lastError());
        return false;
    }
    m_table = table;
    m_rows = fill.numRowsAffected();
    fill.finish();
    // The index the embedded engine's number is.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE UNIQUE INDEX %1_n ON %1 (%2)").arg(table, numberColumn()))
        || !q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table))) {
        *error = errorText(q.lastError());
        drop();
        return false;
    }
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(numberColumn(), Qt::CaseInsensitive) != 0)
            *names << record.fieldName(i).toLower();
    return true;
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
