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

std::optional<BlockSource> ComputedRows::compute(const QSqlDatabase &db, const BlockSource &source, QString *error)
{
    drop();
    m_db = db;
    QStringList keys;
    for (const QString &k : source.keyColumns)
        keys << k.toLower();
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
    QStringList names;
    const QStringList types = columnTypes(db, source, fields, &names, error);
    if (types.isEmpty())
        return std::nullopt;

    const QString table = nextTableName();
    const bool pg = isPostgres(db);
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
    const KeysetOrder order(Dialect::of(db).backend(), source.order, keys, source.keyMayBeNull);
    QVariantList params;
    const QString select = names.join(QLatin1String(", "));
    const QString insert =
        pg ? QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ROW_NUMBER() OVER (ORDER BY %4), %3")
                     .arg(table, numberColumn(), select, order.orderBy())
                 + fromWhere(source, &params)
           : QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table, select) + fromWhere(source, &params)
                 + QLatin1String(" ORDER BY ") + order.orderBy();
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

QStringList ComputedRows::columnTypes(const QSqlDatabase &db, const BlockSource &source, const QStringList &fields,
                                      QStringList *names, QString *error) const
{
    // The source's columns as its statement describes them, without
    // reading a row.
    QVariantList params;
    const QString probe = QLatin1String("SELECT ") + (fields.isEmpty() ? QStringLiteral("*") : fields.join(QLatin1String(", ")))
                          + fromWhere(source, &params) + QLatin1String(" LIMIT 0");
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
