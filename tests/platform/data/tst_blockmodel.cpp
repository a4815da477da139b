#include "BackgroundReaders.h"
#include "BlockQueryModel.h"
#include "DataGrid.h"
#include "GridProxyModel.h"
#include "LookupEdit.h"
#include "StatementLog.h"
#include "TestEnv.h"
#include "Workstation.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeView>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <random>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// 1,000 goods whose names repeat (ties for the key to break), whose promotion
// price is NULL for every fifth and whose purchase price has cents; goods
// 100777 and 100778 carry '%' and '_' in their names.
QStringList goodsRows()
{
    QStringList rows = basicMasters();
    rows << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                           "INSERT INTO SPDA (code, name, lb, jhj, cxj, sybz) "
                           "SELECT CAST(100000 + i AS TEXT), 'N' || CAST(i % 7 AS TEXT), '饮料', (i % 13) * 1.25 + 0.01, "
                           "CASE WHEN i % 5 = 0 THEN NULL ELSE (i % 11) * 2 END, CASE WHEN i % 10 = 3 THEN 0 ELSE 1 END FROM n")
         << QStringLiteral("UPDATE SPDA SET name = 'A%B' WHERE code = '100777'")
         << QStringLiteral("UPDATE SPDA SET name = 'AXB_' WHERE code = '100778'");
    return rows;
}

QStringList plainCodes(const QSqlDatabase &db, const QString &where, const QString &orderBy)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT code FROM SPDA WHERE %1 ORDER BY %2").arg(where, orderBy));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

BlockQueryModel::Source goodsSource()
{
    BlockQueryModel::Source s;
    s.from = QStringLiteral("SPDA");
    s.keyColumns = {QStringLiteral("code")};
    s.where = QStringLiteral("sybz = ?");
    s.whereParams = {1};
    s.order = {{QStringLiteral("code")}};
    return s;
}

QList<BlockQueryModel::Column> goodsColumns()
{
    using C = BlockQueryModel::Column;
    return {C{QStringLiteral("code"), QStringLiteral("货品编码")}, C{QStringLiteral("name"), QStringLiteral("货品名称")},
            C{QStringLiteral("jhj"), QStringLiteral("进货价"), C::Kind::Number, 2},
            C{QStringLiteral("cxj"), QStringLiteral("促销价"), C::Kind::Number, 2}};
}

// The goods in blocks of 16 rows, counted in the background beside the first
// block: the model the background count tests start from.
struct CountedInBackground : BlockQueryModel
{
    CountedInBackground() : BlockQueryModel(goodsColumns())
    {
        setBlockSize(16);
        setCountInBackground(true);
    }
};

} // namespace

class TestBlockModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ordersAcrossBlocks_data();
    void ordersAcrossBlocks();
    void keylessRowsAcrossBlocks_data();
    void keylessRowsAcrossBlocks();
    void blocksAfterAJumpReadNearIt_data();
    void blocksAfterAJumpReadNearIt();
    void endKeyReachesTheLastRowOfTheCount();
    void computedRowsTakeTheirValuesAsGiven();
    void computingKeepsTheConnectionsCache();
    void countsAndSumsMatchPlainQueries();
    void locateAndPositions();
    void headerArrangementsByTheDatabase();
    void countInBackground();
    void backgroundCountsKeepTheirSession();
    void countsNoLongerWantedAreStopped();
    void failedBackgroundCountLosesNoRow_data();
    void failedBackgroundCountLosesNoRow();
    void groupsByTheDatabase();
    void nestedGroupsAsTheDatabaseGroups();
    void lookupOverBlocks();
    void sequentialReadEqualsPlainQuery();
    void aRowAskedAgainAfterItsBlocksChanged();
};

void TestBlockModel::ordersAcrossBlocks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("plainOrder");
    QTest::newRow("key") << "code" << false << "code";
    QTest::newRow("key descending") << "code" << true << "code DESC";
    QTest::newRow("ties") << "name" << false << "name, code";
    QTest::newRow("ties descending") << "name" << true << "name DESC, code";
    // NULLs first ascending and last descending, on both engines.
    QTest::newRow("nulls") << "cxj" << false << "CASE WHEN cxj IS NULL THEN 0 ELSE 1 END, cxj, code";
    QTest::newRow("nulls descending") << "cxj" << true << "CASE WHEN cxj IS NULL THEN 1 ELSE 0 END, cxj DESC, code";
}

// Every row once, in the plain query's order, whether the blocks are read one
// after another (keyset) or jumping backwards (offset), with few blocks kept.
void TestBlockModel::ordersAcrossBlocks()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(QString, column);
    QFETCH(bool, descending);
    QFETCH(QString, plainOrder);
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(7);
    m.setMaxBlocks(3);
    QVERIFY2(m.setSource(account.db(), goodsSource()), qPrintable(m.lastError()));
    QVERIFY(m.setFilter(QStringLiteral("code <> ?"), {QStringLiteral("100500")}));
    QVERIFY(m.setOrder({{column, descending}}));
    const QStringList expected = plainCodes(account.db(), QStringLiteral("sybz = 1 AND code <> '100500'"), plainOrder);
    QCOMPARE(m.rowCount(), expected.size());

    QStringList forward;
    for (int r = 0; r < m.rowCount(); ++r)
        forward << m.value(r, QStringLiteral("code")).toString();
    QCOMPARE(forward, expected);
    QVERIFY(m.cachedRows() <= 7 * 3);

    QStringList backward(m.rowCount());
    for (int r = m.rowCount() - 1; r >= 0; --r)
        backward[r] = m.value(r, QStringLiteral("code")).toString();
    QCOMPARE(backward, expected);

    // A random walk, as a scrollbar dragged about does.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const int r = int(rng() % unsigned(m.rowCount()));
        QCOMPARE(m.value(r, QStringLiteral("code")).toString(), expected[r]);
    }
    QVERIFY(m.cachedRows() <= 7 * 3);
}

void TestBlockModel::keylessRowsAcrossBlocks_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QString>("sortColumn");
    QTest::addColumn<QString>("plainOrder");
    QTest::addColumn<bool>("computed"); // computed once into a table of the connection
    // (name, cxj) repeats some ten times: runs of one row repeated span
    // blocks of 7 whole, and end within blocks of 16.
    const QString keyOrder = QStringLiteral("name, CASE WHEN cxj IS NULL THEN 0 ELSE 1 END, cxj");
    const QString byPrice = QStringLiteral("CASE WHEN cxj IS NULL THEN 1 ELSE 0 END, cxj DESC, name");
    QTest::newRow("repeating rows, runs longer than a block") << false << 7 << QString() << keyOrder << false;
    QTest::newRow("repeating rows, runs within a block") << false << 16 << QString() << keyOrder << false;
    QTest::newRow("repeating rows sorted") << false << 16 << "cxj" << byPrice << false;
    QTest::newRow("grouped rows") << true << 5 << QString() << keyOrder << false;
    QTest::newRow("grouped rows sorted") << true << 5 << "n" << "n DESC, " + keyOrder << false;
    QTest::newRow("computed repeating rows") << false << 7 << QString() << keyOrder << true;
    QTest::newRow("computed repeating rows sorted") << false << 16 << "cxj" << byPrice << true;
    QTest::newRow("computed grouped rows") << true << 5 << QString() << keyOrder << true;
    QTest::newRow("computed grouped rows sorted") << true << 5 << "n" << "n DESC, " + keyOrder << true;
}

// Rows without a key of their own (document lines, grouped results): ordered
// by every column read, they come once each, in the plain query's order,
// read on by keyset or counted off, and the count and sums are the plain ones.
void TestBlockModel::keylessRowsAcrossBlocks()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(bool, grouped);
    QFETCH(int, blockSize);
    QFETCH(QString, sortColumn);
    QFETCH(QString, plainOrder);
    QFETCH(bool, computed);
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    using C = BlockQueryModel::Column;
    QList<C> columns = {C{QStringLiteral("name"), QStringLiteral("货品名称")},
                        C{QStringLiteral("cxj"), QStringLiteral("促销价"), C::Kind::Number, 2}};
    BlockQueryModel::Source s;
    s.fields = {QStringLiteral("name"), QStringLiteral("cxj")};
    s.keyColumns = s.fields;
    s.keyMayBeNull = true;
    QString plain = QStringLiteral("SELECT name, cxj FROM SPDA WHERE sybz = 1");
    if (grouped) {
        columns << C{QStringLiteral("n"), QStringLiteral("行数"), C::Kind::Number, 0};
        s.fields << QStringLiteral("n");
        s.from = QStringLiteral("(SELECT name, cxj, COUNT(*) AS n FROM SPDA v WHERE sybz = ? GROUP BY name, cxj) q");
        s.fromParams = {1};
        // In parts too, as a query window gives them: computed, the rows are
        // grouped and numbered by one statement (grouped by cxj, name).
        s.grouped = {QStringLiteral("name, cxj, COUNT(*) AS n"), QStringLiteral("SPDA v WHERE sybz = ?"),
                     {QStringLiteral("cxj"), QStringLiteral("name")}};
        plain = QStringLiteral("SELECT name, cxj, n FROM (SELECT name, cxj, COUNT(*) AS n FROM SPDA WHERE sybz = 1 "
                               "GROUP BY name, cxj) q");
    } else {
        s.from = QStringLiteral("SPDA");
        s.where = QStringLiteral("sybz = ?");
        s.whereParams = {1};
        s.rowsRepeat = true;
    }
    s.order = {{QStringLiteral("name")}};
    s.computeOnce = computed;
    BlockQueryModel m(columns);
    m.setBlockSize(blockSize);
    m.setMaxBlocks(3);
    m.setSums({QStringLiteral("cxj")});
    QVERIFY2(m.setSource(account.db(), s), qPrintable(m.lastError()));
    if (!sortColumn.isEmpty())
        QVERIFY(m.setOrder({{sortColumn, true}}));

    QSqlQuery q(account.db());
    QVERIFY(q.exec(plain + QStringLiteral(" ORDER BY ") + plainOrder));
    QStringList expected;
    int nullRow = -1; // the first row whose promotion price is NULL
    while (q.next()) {
        if (nullRow < 0 && q.value(1).isNull())
            nullRow = int(expected.size());
        QStringList row;
        for (int i = 0; i < s.fields.size(); ++i)
            row << q.value(i).toString();
        expected << row.join(QLatin1Char('|'));
    }
    QVERIFY(expected.size() > 3 * blockSize);
    QCOMPARE(m.rowCount(), expected.size());
    auto rowText = [&](int r) {
        QStringList row;
        for (const QString &f : s.fields)
            row << m.value(r, f).toString();
        return row.join(QLatin1Char('|'));
    };
    QStringList forward;
    for (int r = 0; r < m.rowCount(); ++r)
        forward << rowText(r);
    QCOMPARE(forward, expected);
    QStringList backward(m.rowCount());
    for (int r = m.rowCount() - 1; r >= 0; --r)
        backward[r] = rowText(r);
    QCOMPARE(backward, expected);
    QVERIFY(m.cachedRows() <= 3 * blockSize);

    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), SUM(cxj) FROM (") + plain + QStringLiteral(") p")) && q.next());
    QCOMPARE(m.summed(QStringLiteral("cxj"), 2), Decimal::fromVariant(q.value(1)).value_or(Decimal()).rounded(2));

    // A row is found by its values, NULLs too: the first of identical rows
    // (computed rows have a number of their own: that very row).
    for (int r : {0, int(expected.size()) / 2, int(expected.size()) - 1}) {
        const QVariantList key = m.keyAt(r);
        const int at = m.rowOfKey(key);
        QVERIFY2(m.lastError().isEmpty(), qPrintable(m.lastError()));
        QCOMPARE(at, computed ? r : int(expected.indexOf(expected[r])));
    }
    if (computed) {
        // The header filters and the jump to the end read the result too.
        QCOMPARE(m.value(m.rowCount() - 1, QStringLiteral("name")).toString(), expected.last().section(QLatin1Char('|'), 0, 0));
        const QString name = expected.first().section(QLatin1Char('|'), 0, 0);
        QVERIFY(m.arrange({}, {{0, name}}));
        QCOMPARE(m.rowCount(), int(expected.filter(QRegularExpression(QLatin1Char('^') + name + QLatin1String("\\|"))).size()));
        return;
    }
    QVERIFY(nullRow >= 0);
    QVERIFY(m.keyAt(nullRow).value(1).isNull());
    QCOMPARE(m.rowOfKey(m.keyAt(nullRow)), nullRow);
}

// The most rows any statement a block model ran passed over (its OFFSET).
static qint64 largestOffset(const QStringList &statements)
{
    static const QRegularExpression offset(QStringLiteral("\\bOFFSET (\\d+)"));
    qint64 most = 0;
    for (const QString &sql : statements)
        for (auto it = offset.globalMatch(sql); it.hasNext();)
            most = std::max(most, it.next().captured(1).toLongLong());
    return most;
}

void TestBlockModel::blocksAfterAJumpReadNearIt_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("repeating"); // rows without a key of their own, identical ones repeated
    QTest::addColumn<QString>("plainOrder");
    QTest::addColumn<int>("block");
    QTest::newRow("key") << "code" << false << false << "code" << 7;
    QTest::newRow("ties") << "name" << false << false << "name, code" << 7;
    QTest::newRow("nulls descending") << "cxj" << true << false
                                      << "CASE WHEN cxj IS NULL THEN 1 ELSE 0 END, cxj DESC, code" << 7;
    // (name, cxj) repeats some ten times: runs end within blocks of 16
    // (a block of one row repeated is counted off from the nearer end).
    QTest::newRow("repeating rows") << "name" << false << true
                                    << "name, CASE WHEN cxj IS NULL THEN 0 ELSE 1 END, cxj" << 16;
}

// A jump to the last rows of a counted result, or into its middle, reads
// the block there from the nearer end of the order; the blocks a user then
// scrolls to, up or down, are read by keyset from the block beside them:
// the same rows, ties and repeats included, as counting them off from the
// start gives, and no statement passes over more than a block of rows.
void TestBlockModel::blocksAfterAJumpReadNearIt()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(QString, column);
    QFETCH(bool, descending);
    QFETCH(bool, repeating);
    QFETCH(QString, plainOrder);
    QFETCH(int, block);
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    using C = BlockQueryModel::Column;
    QList<C> columns = goodsColumns();
    BlockQueryModel::Source s = goodsSource();
    if (repeating) {
        columns = {C{QStringLiteral("name"), QStringLiteral("货品名称")},
                   C{QStringLiteral("cxj"), QStringLiteral("促销价"), C::Kind::Number, 2}};
        s.fields = {QStringLiteral("name"), QStringLiteral("cxj")};
        s.keyColumns = s.fields;
        s.keyMayBeNull = true;
        s.rowsRepeat = true;
        s.order = {{QStringLiteral("name")}};
    }
    BlockQueryModel m(columns);
    m.setBlockSize(block);
    m.setMaxBlocks(3);
    QVERIFY2(m.setSource(account.db(), s), qPrintable(m.lastError()));
    QVERIFY(m.setOrder({{column, descending}}));
    const QStringList fields = repeating ? s.fields : QStringList{QStringLiteral("code")};
    QSqlQuery q(account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM SPDA WHERE sybz = 1 ORDER BY %2").arg(fields.join(QLatin1String(", ")), plainOrder)));
    QStringList expected;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i).toString();
        expected << row.join(QLatin1Char('|'));
    }
    const int n = int(expected.size());
    QCOMPARE(m.rowCount(), n);
    auto rowText = [&](int r) {
        QStringList row;
        for (const QString &f : fields)
            row << m.value(r, f).toString();
        return row.join(QLatin1Char('|'));
    };

    StatementLog log(account.db());
    QVERIFY(log.isLogging());
    // The end, then up six blocks as the user scrolls back.
    for (int r = n - 1; r >= n - 6 * block; --r)
        QCOMPARE(rowText(r), expected[r]);
    QVERIFY2(largestOffset(log.statements()) <= block, qPrintable(log.statements().join(QLatin1Char('\n'))));
    QVERIFY(m.cachedRows() <= 3 * block);

    // Into the middle, then a block either way from there.
    const int middle = n / 2;
    QCOMPARE(rowText(middle), expected[middle]);
    log.clear();
    for (int r = middle; r >= middle - 2 * block; --r)
        QCOMPARE(rowText(r), expected[r]);
    for (int r = middle; r < middle + 2 * block; ++r)
        QCOMPARE(rowText(r), expected[r]);
    QVERIFY(!log.statements().isEmpty()); // the blocks either way were read, and seen
    QVERIFY2(largestOffset(log.statements()) <= block, qPrintable(log.statements().join(QLatin1Char('\n'))));
}

// In a grid, Ctrl+End goes to the last row of the whole result once it is
// counted (not to the last of the rows laid out so far), read from the end.
void TestBlockModel::endKeyReachesTheLastRowOfTheCount()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const QStringList codes = plainCodes(account.db(), QStringLiteral("sybz = 1"), QStringLiteral("name DESC, code"));
    // The rows a view lays out are asked for their flags.
    struct CountedFlags : CountedInBackground
    {
        mutable int flagsAsked = 0;
        Qt::ItemFlags flags(const QModelIndex &index) const override
        {
            ++flagsAsked;
            return CountedInBackground::flags(index);
        }
    } m;
    DataGrid grid;
    grid.resize(500, 300);
    grid.setSourceModel(&m);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(m.setSource(account.db(), goodsSource()));
    QTRY_COMPARE(grid.proxy()->rowCount(), int(codes.size()));
    // End and Ctrl+End, each from the first row, each in a result sorted anew.
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        grid.proxy()->sort(1, Qt::DescendingOrder);
        QCOMPARE(grid.proxy()->rowCount(), int(codes.size()));
        grid.setCurrentSourceRow(0);
        grid.view()->setFocus();
        StatementLog log(account.db());
        QTest::keyClick(grid.view(), Qt::Key_End, keys);
        QCOMPARE(grid.currentSourceRow(), int(codes.size()) - 1);
        QCOMPARE(grid.view()->currentIndex().siblingAtColumn(0).data().toString(), codes.last());
        QVERIFY2(largestOffset(log.statements()) <= m.blockSize(), qPrintable(log.statements().join(QLatin1Char('\n'))));
    }
    // Grouped and ungrouped again: the same. The tree the groups were shown
    // in lets the rows go before the table shows them: laying every row
    // out (millions in a report) took tens of megabytes.
    grid.proxy()->setGroupColumns({1});
    QTest::qWait(20);
    m.flagsAsked = 0;
    grid.proxy()->setGroupColumns({});
    QTest::qWait(20);
    QVERIFY2(m.flagsAsked < int(codes.size()) / 4, qPrintable(QString::number(m.flagsAsked)));
    QCOMPARE(grid.proxy()->rowCount(), int(codes.size()));
    grid.setCurrentSourceRow(0);
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.view()->currentIndex().siblingAtColumn(0).data().toString(), codes.last());
}

// A result computed once gets the values of its condition and of its
// grouping as they were given: texts with quotes, question marks and
// backslashes, NULL and numbers select the rows a plain query bound with
// the same values selects.
void TestBlockModel::computedRowsTakeTheirValuesAsGiven()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows()
                           << QStringLiteral("UPDATE SPDA SET name = 'O''Neil ?' WHERE code IN ('100026', '100027')")
                           << QStringLiteral("UPDATE SPDA SET name = 'C:\\x?''' WHERE code = '100013'")
                           << QStringLiteral("UPDATE SPDA SET name = '?' WHERE code = '100014'"));
    QVERIFY(account.ok());
    // The condition's text holds a quoted '?' and a backslash of its own.
    const QString condition = QStringLiteral("(name IN (?, ?, ?) OR name LIKE ? ESCAPE '\\' OR cxj = ? OR code = ?) "
                                             "AND COALESCE(?, name) = name AND name <> 'x?' AND jhj < ?");
    const QVariantList values = {QStringLiteral("O'Neil ?"), QStringLiteral("C:\\x?'"), QStringLiteral("?"),
                                 QStringLiteral("A\\%B"), 18, QStringLiteral("100020"),
                                 QVariant(QMetaType::fromType<QString>()), 13.5};
    QSqlQuery q(account.db());
    QVERIFY(q.prepare(QStringLiteral("SELECT code FROM SPDA WHERE %1 ORDER BY code").arg(condition)));
    for (const QVariant &v : values)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList expected;
    while (q.next())
        expected << q.value(0).toString();
    for (const char *code : {"100026", "100013", "100014", "100777"})
        QVERIFY2(expected.contains(QLatin1String(code)), code);

    for (const bool grouped : {false, true}) {
        BlockQueryModel::Source s;
        s.fields = {QStringLiteral("code")};
        s.keyColumns = s.fields;
        s.order = {{QStringLiteral("code")}};
        s.computeOnce = true;
        if (grouped) {
            s.grouped = {QStringLiteral("code"), QStringLiteral("SPDA v WHERE ") + condition, {QStringLiteral("code")}};
            s.from = QStringLiteral("(SELECT code FROM %1 GROUP BY code) q").arg(s.grouped.from);
            s.fromParams = values;
        } else {
            s.from = QStringLiteral("SPDA");
            s.where = condition;
            s.whereParams = values;
        }
        BlockQueryModel m(goodsColumns().mid(0, 1));
        QVERIFY2(m.setSource(account.db(), s), qPrintable(m.lastError()));
        QStringList shown;
        for (int r = 0; r < m.rowCount(); ++r)
            shown << m.value(r, QStringLiteral("code")).toString();
        QCOMPARE(shown, expected);
    }
}

// A result computed on the embedded engine runs with a larger page cache;
// the connection has its own size back afterwards, so the memory is held
// only while the rows are computed.
void TestBlockModel::computingKeepsTheConnectionsCache()
{
    TEVARO_REQUIRE_BACKEND();
    if (backend() == Backend::Postgres)
        QSKIP("the server's memory is its own");
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    QSqlQuery q(account.db());
    QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = -3000")));
    BlockQueryModel::Source s = goodsSource();
    s.computeOnce = true;
    BlockQueryModel m(goodsColumns());
    QVERIFY2(m.setSource(account.db(), s), qPrintable(m.lastError()));
    QCOMPARE(m.rowCount(), plainCodes(account.db(), QStringLiteral("sybz = 1"), QStringLiteral("code")).size());
    QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size")) && q.next());
    QCOMPARE(q.value(0).toInt(), -3000);
}

void TestBlockModel::countsAndSumsMatchPlainQueries()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(16);
    QVERIFY(m.setSource(account.db(), goodsSource()));
    // The sums taken with the count, at once and from a connection of its own.
    BlockQueryModel together(goodsColumns()), later(goodsColumns());
    for (BlockQueryModel *other : {&together, &later}) {
        other->setBlockSize(16);
        other->setSums({QStringLiteral("jhj"), QStringLiteral("cxj")});
        other->setCountInBackground(other == &later);
        QVERIFY(other->setSource(account.db(), goodsSource()));
    }

    struct Case
    {
        QString filter;
        QVariantList params;
        QString plain;
    };
    const QList<Case> cases{
        {QString(), {}, QStringLiteral("sybz = 1")},
        {QStringLiteral("name LIKE ?"), {QStringLiteral("n3")}, QStringLiteral("sybz = 1 AND name = 'N3'")},
        {QStringLiteral("cxj IS NULL"), {}, QStringLiteral("sybz = 1 AND cxj IS NULL")},
        {QStringLiteral("code = ?"), {QStringLiteral("nothing")}, QStringLiteral("1 = 0")},
        // Fewer rows than a block: summed from the rows read.
        {QStringLiteral("code < ?"), {QStringLiteral("100010")}, QStringLiteral("sybz = 1 AND code < '100010'")},
    };
    for (const Case &c : cases) {
        QVERIFY(m.setFilter(c.filter, c.params));
        QSqlQuery q(account.db());
        QVERIFY(q.exec(QStringLiteral("SELECT jhj, cxj FROM SPDA WHERE %1").arg(c.plain)));
        int rows = 0;
        Decimal jhj(0), cxj(0);
        while (q.next()) {
            ++rows;
            jhj += Decimal::fromVariant(q.value(0)).value_or(Decimal(0)).rounded(2);
            cxj += Decimal::fromVariant(q.value(1)).value_or(Decimal(0)).rounded(2);
        }
        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(m.sum(QStringLiteral("jhj"), 2)->toString(2), jhj.toString(2));
        QCOMPARE(m.sum(QStringLiteral("cxj"), 2)->toString(2), cxj.toString(2));
        for (BlockQueryModel *other : {&together, &later}) {
            QVERIFY(other->setFilter(c.filter, c.params));
            QTRY_VERIFY(other->areSumsKnown());
            QTRY_COMPARE(other->rowCount(), rows);
            QCOMPARE(other->summed(QStringLiteral("jhj"), 2)->toString(2), jhj.toString(2));
            QCOMPARE(other->summed(QStringLiteral("cxj"), 2)->toString(2), cxj.toString(2));
        }
        // What the grid shows sums to the same.
        Decimal shown(0);
        for (int r = 0; r < m.rowCount(); ++r)
            shown += *Decimal::parse(m.data(m.index(r, 2), Qt::DisplayRole).toString());
        QCOMPARE(shown.toString(2), jhj.toString(2));
    }
    QVERIFY(!m.setFilter(QStringLiteral("no_such_column = 1")));
    QVERIFY(!m.lastError().isEmpty());
    QCOMPARE(m.rowCount(), 0);
}

void TestBlockModel::locateAndPositions()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(10);
    QVERIFY(m.setSource(account.db(), goodsSource()));
    // The view's header click sorts by the database: by name, then by code.
    m.sort(1, Qt::DescendingOrder);
    const QStringList shown = plainCodes(account.db(), QStringLiteral("sybz = 1"), QStringLiteral("name DESC, code"));

    struct Case
    {
        QString field;
        QString text;
        bool prefix;
        QString code; // empty: not found
    };
    const QList<Case> cases{
        {QStringLiteral("code"), QStringLiteral("10012"), true, QStringLiteral("100125")}, // the first named N6
        {QStringLiteral("code"), QStringLiteral("100999"), false, QStringLiteral("100999")},
        {QStringLiteral("code"), QStringLiteral("100993"), false, QString()}, // not in use
        {QStringLiteral("name"), QStringLiteral("n6"), false, QStringLiteral("100006")},
        {QStringLiteral("name"), QStringLiteral("a%"), true, QStringLiteral("100777")},
        {QStringLiteral("name"), QStringLiteral("AX"), true, QStringLiteral("100778")},
        {QStringLiteral("name"), QStringLiteral("A_"), true, QString()}, // '_' is no wildcard
        {QStringLiteral("name"), QStringLiteral("%"), true, QString()},
    };
    for (const Case &c : cases) {
        const int row = m.locate(c.field, c.text, c.prefix);
        if (c.code.isEmpty()) {
            QCOMPARE(row, -1);
            continue;
        }
        QCOMPARE(row, shown.indexOf(c.code));
        QCOMPARE(m.keyAt(row), QVariantList{c.code});
        QCOMPARE(m.rowOfKey({c.code}), row);
    }
    QCOMPARE(m.rowOfKey({QStringLiteral("100993")}), -1);
    // Ordered by the key alone, as the drop-down lists are: the same positions.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        m.sort(0, order);
        const QStringList byCode = plainCodes(account.db(), QStringLiteral("sybz = 1"),
                                              order == Qt::AscendingOrder ? QStringLiteral("code") : QStringLiteral("code DESC"));
        for (const QString &code : {byCode.first(), byCode.at(17), byCode.last()})
            QCOMPARE(m.rowOfKey({code}), byCode.indexOf(code));
        QCOMPARE(m.rowOfKey({QStringLiteral("100993")}), -1);
    }
}

// A grid proxy over the block model sorts and filters in the database and
// keeps the same rows, in the same order, with the same filter choices, as
// the proxy arranging every row of a plain query in memory.
void TestBlockModel::headerArrangementsByTheDatabase()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    BlockQueryModel block(goodsColumns());
    block.setBlockSize(16);
    QVERIFY(block.setSource(account.db(), goodsSource()));
    QueryRowsModel plain(goodsColumns());
    QVERIFY(plain.load(account.db(), QStringLiteral("SELECT code, name, jhj, cxj FROM SPDA WHERE sybz = 1 ORDER BY code")));
    GridProxyModel byDatabase, inMemory;
    byDatabase.setSourceModel(&block);
    inMemory.setSourceModel(&plain);

    struct Case
    {
        QList<GridProxyModel::SortKey> sort;
        QHash<int, QString> filters;
    };
    const QList<Case> cases{
        {{{2, Qt::DescendingOrder}}, {}},
        {{{3, Qt::AscendingOrder}}, {{1, QStringLiteral("N3")}}},
        {{{3, Qt::DescendingOrder}, {2, Qt::AscendingOrder}}, {}},
        {{}, {{2, QStringLiteral("6.26")}}},
        {{}, {{3, QString()}, {1, QStringLiteral("N1")}}},
        {{}, {{2, QStringLiteral("no number")}}},
    };
    auto codes = [](const GridProxyModel &m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, 0).data().toString();
        return out;
    };
    for (const Case &c : cases) {
        for (GridProxyModel *m : {&byDatabase, &inMemory}) {
            m->clearFilters();
            for (auto it = c.filters.begin(); it != c.filters.end(); ++it)
                m->setFilter(it.key(), it.value());
            m->setSortKeys(c.sort);
        }
        QCOMPARE(codes(byDatabase), codes(inMemory));
        QVERIFY(block.cachedRows() <= 16 * 8);
        for (int column : {1, 2, 3}) {
            QStringList a = byDatabase.distinctTexts(column), b = inMemory.distinctTexts(column);
            a.sort();
            b.sort();
            QCOMPARE(a, b);
        }
    }
}

// A source too large to count before the first rows are shown: the first
// block at once, a block more when the view reaches the end, and the whole
// count from a connection of its own, equal to a plain query's.
void TestBlockModel::countInBackground()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const int all = account.scalar(QStringLiteral("SELECT COUNT(*) FROM SPDA WHERE sybz = 1")).toInt();
    CountedInBackground m;
    QSignalSpy known(&m, &BlockQueryModel::countKnown);
    QVERIFY(m.setSource(account.db(), goodsSource()));
    QCOMPARE(m.rowCount(), 16);
    QVERIFY(m.canFetchMore({}));
    m.fetchMore({});
    QCOMPARE(m.rowCount(), 32);
    QCOMPARE(m.value(31, QStringLiteral("code")).toString(),
             plainCodes(account.db(), QStringLiteral("sybz = 1"), QStringLiteral("code")).value(31));
    QTRY_COMPARE(m.rowCount(), all);
    QVERIFY(!m.canFetchMore({}));
    QCOMPARE(known.count(), 1);
    // Found past the rows read so far: the count is taken at once.
    QVERIFY(m.setFilter(QStringLiteral("code <> ?"), {QStringLiteral("100001")}));
    QCOMPARE(m.rowCount(), 16);
    QCOMPARE(m.locate(QStringLiteral("code"), QStringLiteral("101000")), all - 2); // the last
    QCOMPARE(m.rowCount(), all - 1);
    // Fewer rows than a block: counted by the first read.
    QVERIFY(m.setFilter(QStringLiteral("name = ?"), {QStringLiteral("A%B")}));
    QCOMPARE(m.rowCount(), 1);
    QVERIFY(!m.canFetchMore({}));

    // In a grid, laying the rows out reads no block past the first (a tree
    // view fetches on every layout); scrolling to the last row read does.
    CountedInBackground shown;
    DataGrid grid;
    grid.resize(500, 150); // fewer rows in sight than a block
    grid.setSourceModel(&shown);
    grid.proxy()->setRowBatch(1000);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(shown.setSource(account.db(), goodsSource()));
    grid.view()->doItemsLayout();
    QCOMPARE(shown.rowCount(), 16);
    QCOMPARE(shown.cachedRows(), 16);
    QScrollBar *bar = grid.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCOMPARE(shown.rowCount(), 32);
    QTRY_COMPARE(shown.rowCount(), all);

    // Without batches (a query window's grid), a window that makes its
    // first row current while the count is still under way gets that row.
    CountedInBackground unbatched;
    DataGrid whole;
    whole.setSourceModel(&unbatched);
    QVERIFY(unbatched.setSource(account.db(), goodsSource()));
    QVERIFY(!unbatched.isCountKnown());
    whole.setCurrentSourceRow(0);
    QCOMPARE(whole.currentSourceRow(), 0);
    QTRY_COMPARE(whole.proxy()->rowCount(), all);
}

// Counts in the background run on a reader session kept for the next count
// (a new server session costs more than a small count), and a count
// overtaken by a newer one, or left by its model, never lands.
void TestBlockModel::backgroundCountsKeepTheirSession()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const QString source = account.db().connectionName();
    CountedInBackground m;
    QVERIFY(m.setSource(account.db(), goodsSource()));
    QTRY_VERIFY(m.isCountKnown());
    const int opened = BackgroundReaders::opened(source);
    QCOMPARE(opened, 1);

    const struct
    {
        const char *where;
        const char *value;
    } filters[] = {{"code > ?", "100100"}, {"name = ?", "N3"}, {"code < ?", "100900"}};
    for (const auto &f : filters) {
        QVERIFY(m.setFilter(QString::fromLatin1(f.where), {QString::fromLatin1(f.value)}));
        QVERIFY(!m.isCountKnown());
        QTRY_VERIFY(m.isCountKnown());
        const QString plain = QStringLiteral("sybz = 1 AND ") + QString::fromLatin1(f.where).replace(
            QLatin1Char('?'), QStringLiteral("'%1'").arg(QString::fromLatin1(f.value)));
        QCOMPARE(m.rowCount(), plainCodes(account.db(), plain, QStringLiteral("code")).size());
    }
    QCOMPARE(BackgroundReaders::opened(source), opened); // one after another: one session

    // Asked again before the first count could land: only the second does.
    QSignalSpy known(&m, &BlockQueryModel::countKnown);
    QVERIFY(m.setFilter(QStringLiteral("code > ?"), {QStringLiteral("100100")}));
    QVERIFY(m.setFilter(QStringLiteral("code > ?"), {QStringLiteral("100600")}));
    QTRY_VERIFY(m.isCountKnown());
    const int last = plainCodes(account.db(), QStringLiteral("sybz = 1 AND code > '100600'"), QStringLiteral("code")).size();
    QCOMPARE(m.rowCount(), last);
    {
        // A model gone before its count ran: nothing reaches it, and its
        // destruction does not wait for the reader.
        CountedInBackground gone;
        QVERIFY(gone.setSource(account.db(), goodsSource()));
    }
    // Counts asked together may take more readers, a few at most.
    CountedInBackground after;
    QVERIFY(after.setSource(account.db(), goodsSource()));
    QTRY_VERIFY(after.isCountKnown());
    QCOMPARE(known.count(), 1);
    QCOMPARE(m.rowCount(), last);
    QVERIFY(BackgroundReaders::opened(source) <= BackgroundReaders::maxPerSource);
}

// A count whose answer is no longer wanted (the rows filtered anew, the
// model gone) is stopped where it runs: its reader's connection is free at
// once, only the new count lands, and a model gone takes nothing down.
void TestBlockModel::countsNoLongerWantedAreStopped()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const QString source = account.db().connectionName();
    // Unfiltered, the rows are counted through the goods joined with
    // themselves thrice: a billion rows, minutes of a reader's time.
    BlockQueryModel::Source slow;
    slow.from = QStringLiteral("SPDA");
    slow.keyColumns = {QStringLiteral("code")};
    slow.order = {{QStringLiteral("code")}};
    slow.countFrom = QStringLiteral("SPDA a CROSS JOIN SPDA b CROSS JOIN SPDA c");
    const int over600 = account.scalar(QStringLiteral("SELECT COUNT(*) FROM SPDA WHERE code > '100600'")).toInt();

    CountedInBackground m;
    QSignalSpy known(&m, &BlockQueryModel::countKnown);
    QVERIFY(m.setSource(account.db(), slow));
    QTRY_COMPARE(BackgroundReaders::busy(source), 1);
    QVERIFY(m.setFilter(QStringLiteral("code > ?"), {QStringLiteral("100600")}));
    QTRY_VERIFY(m.isCountKnown());
    QCOMPARE(m.rowCount(), over600);
    QTRY_COMPARE(BackgroundReaders::busy(source), 0);
    QCOMPARE(known.count(), 1);
    QCOMPARE(known.first().first().toInt(), over600);
    QCOMPARE(m.rowCount(), over600);

    {
        CountedInBackground gone;
        QVERIFY(gone.setSource(account.db(), slow));
        QTRY_COMPARE(BackgroundReaders::busy(source), 1);
    }
    QTRY_COMPARE(BackgroundReaders::busy(source), 0);
    // The readers left serve the next count as before.
    const int opened = BackgroundReaders::opened(source);
    CountedInBackground after;
    QVERIFY(after.setSource(account.db(), goodsSource()));
    QTRY_VERIFY(after.isCountKnown());
    QCOMPARE(after.rowCount(), account.scalar(QStringLiteral("SELECT COUNT(*) FROM SPDA WHERE sybz = 1")).toInt());
    QCOMPARE(BackgroundReaders::opened(source), opened);
}

void TestBlockModel::failedBackgroundCountLosesNoRow_data()
{
    QTest::addColumn<bool>("hereToo");
    QTest::newRow("counted on the model's connection instead") << false;
    QTest::newRow("failing there too: read on block by block") << true;
}

// A count that fails in the background (its reader gets no session, say)
// never stands for the rows read so far: the model counts on its own
// connection instead, and where that fails too, its rows stay unknown and
// are read on as the view reaches them, every one of them, and the failure
// is told.
void TestBlockModel::failedBackgroundCountLosesNoRow()
{
    QFETCH(bool, hereToo);
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const int all = account.scalar(QStringLiteral("SELECT COUNT(*) FROM SPDA")).toInt();
    // Counted where a reader's session cannot see: a table of the model's
    // own session (or none at all).
    if (!hereToo)
        QVERIFY(QSqlQuery(account.db()).exec(QStringLiteral("CREATE TEMP TABLE goods_counted AS SELECT code FROM SPDA")));
    CountedInBackground m;
    BlockQueryModel::Source s = goodsSource();
    s.where.clear();
    s.whereParams.clear();
    s.countFrom = QStringLiteral("goods_counted");
    QSignalSpy known(&m, &BlockQueryModel::countKnown);
    QVERIFY(m.setSource(account.db(), s));
    QCOMPARE(m.rowCount(), 16);
    if (!hereToo) {
        QTRY_VERIFY(m.isCountKnown());
        QCOMPARE(m.rowCount(), all);
        QCOMPARE(known.count(), 1);
        QCOMPARE(m.lastError(), QString());
        return;
    }
    QTRY_VERIFY(!m.lastError().isEmpty());
    QVERIFY(!m.isCountKnown());
    QCOMPARE(known.count(), 0);
    while (m.canFetchMore({}))
        m.fetchMore({});
    QCOMPARE(m.rowCount(), all);
    QVERIFY(m.isCountKnown());
    QCOMPARE(known.count(), 1);
    QCOMPARE(m.value(all - 1, QStringLiteral("code")).toString(),
             plainCodes(account.db(), QStringLiteral("1 = 1"), QStringLiteral("code")).last());
}

namespace {

// Every row a grouped proxy shows, depth first: group rows and footers as
// their texts, data rows as their codes; each group's members fetched whole.
QStringList walk(GridProxyModel &m, const QModelIndex &parent = {})
{
    QStringList out;
    while (m.hasMoreMembers(parent))
        m.showMoreMembers(parent);
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (m.isGroupRow(i)) {
            out << QStringLiteral("G ") + i.data().toString();
            out << walk(m, i);
        } else if (m.isGroupFooter(i)) {
            out << QStringLiteral("F ") + m.index(r, 2, parent).data().toString();
        } else {
            out << m.index(r, 0, parent).data().toString();
        }
    }
    return out;
}

} // namespace

// Grouped by the database: the same groups, sums, footers and members, in the
// same order, as the proxy grouping every row of a plain query in memory, with
// no member read before it is shown and none twice or lost across blocks.
void TestBlockModel::groupsByTheDatabase()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    using C = BlockQueryModel::Column;
    QList<C> columns = goodsColumns();
    columns << C{QStringLiteral("lb"), QStringLiteral("类别")};
    BlockQueryModel block(columns);
    block.setBlockSize(16);
    block.setCountInBackground(true); // the groups bring the count
    QVERIFY(block.setSource(account.db(), goodsSource()));
    QueryRowsModel plain(columns);
    QVERIFY(plain.load(account.db(),
                       QStringLiteral("SELECT code, name, jhj, cxj, lb FROM SPDA WHERE sybz = 1 ORDER BY code")));
    GridProxyModel byDatabase, inMemory;
    byDatabase.setSourceModel(&block);
    inMemory.setSourceModel(&plain);
    for (GridProxyModel *m : {&byDatabase, &inMemory}) {
        m->setGroupSummaries({{2, QStringLiteral("(合计=0.00)")}});
        m->setGroupFooters(true);
    }

    struct Case
    {
        QList<int> groups;
        QList<GridProxyModel::SortKey> sort;
        QHash<int, QString> filters;
    };
    const QList<Case> cases{
        {{1}, {}, {}},
        {{3}, {{2, Qt::DescendingOrder}}, {}},              // a NULL group, members by price
        {{1, 3}, {{1, Qt::DescendingOrder}}, {}},           // nested, the outer one turned
        {{4}, {{1, Qt::AscendingOrder}}, {}},               // one group of 900: batches of members
        {{3}, {}, {{1, QStringLiteral("N2")}}},             // a header filter first
        {{2}, {{0, Qt::DescendingOrder}}, {}},              // prices with cents, members read by their group
    };
    for (const Case &c : cases) {
        for (GridProxyModel *m : {&byDatabase, &inMemory}) {
            m->clearFilters();
            for (auto it = c.filters.begin(); it != c.filters.end(); ++it)
                m->setFilter(it.key(), it.value());
            m->setSortKeys(c.sort);
            m->setGroupColumns(c.groups);
        }
        QVERIFY(byDatabase.groupsInDatabase());
        QCOMPARE(block.cachedRows(), 0); // groups without reading a member
        QCOMPARE(block.rowCount(), inMemory.dataRowCount());
        const QStringList shown = walk(byDatabase);
        QCOMPARE(shown, walk(inMemory));
        QStringList codes = shown.filter(QRegularExpression(QStringLiteral("^\\d+$")));
        QCOMPARE(codes.size(), inMemory.dataRowCount());
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
        QVERIFY(block.cachedRows() <= 16 * 8);
        // Read through in order (an export), the rows come grouped alike.
        QStringList exported;
        {
            const BlockQueryModel::SequentialRead inOrder(block);
            for (int r = 0; r < block.rowCount(); ++r)
                exported << block.value(r, QStringLiteral("code")).toString();
        }
        QCOMPARE(exported, codes);
    }

    // The exact texts against a plain GROUP BY; the big group shows its first
    // batch of members only, then grows as the view asks.
    const QString n3 = account.scalar(QStringLiteral("SELECT SUM(jhj) FROM SPDA WHERE sybz = 1 AND name = 'N3'")).toString();
    byDatabase.clearFilters();
    byDatabase.setSortKeys({});
    byDatabase.setGroupColumns({1});
    QModelIndex g;
    for (int r = 0; r < byDatabase.rowCount(); ++r)
        if (byDatabase.index(r, 0).data().toString().startsWith(QStringLiteral("货品名称 : N3 ")))
            g = byDatabase.index(r, 0);
    QVERIFY(g.isValid());
    QCOMPARE(g.data().toString(),
             QStringLiteral("货品名称 : N3 (合计=%1)").arg(Decimal::parse(n3)->rounded(2).toString(2)));
    const int last = byDatabase.rowCount(g) - 1;
    QVERIFY(byDatabase.isGroupFooter(byDatabase.index(last, 0, g)));
    QCOMPARE(byDatabase.index(last, 2, g).data().toString(), Decimal::parse(n3)->rounded(2).toString(2));
    byDatabase.setGroupColumns({4});
    const QModelIndex all = byDatabase.index(0, 0);
    QCOMPARE(byDatabase.rowCount(all), GridProxyModel::MemberBatch + 1);
    QVERIFY(byDatabase.hasMoreMembers(all));
    byDatabase.showMoreMembers(all);
    QCOMPARE(byDatabase.rowCount(all), 2 * GridProxyModel::MemberBatch + 1);
    // A source row maps to its place in its group once shown.
    const QModelIndex at = byDatabase.index(300, 1, all);
    QCOMPARE(byDatabase.mapFromSource(byDatabase.mapToSource(at)), at);
    byDatabase.setGroupColumns({});
    QTRY_COMPARE(byDatabase.rowCount(), plain.rowCount());
    // Ungrouped and unsorted, every row is where the plain order puts it (no
    // group's block read in place of the row's own).
    byDatabase.sort(-1);
    for (int r = 0; r < plain.rowCount(); r += 7)
        QCOMPARE(byDatabase.index(r, 0).data().toString(), plain.index(r, 0).data().toString());

    // In a grid, every group opened shows its first batch of members; the
    // view scrolled to the last one shown brings the next batch.
    BlockQueryModel rows(columns);
    QVERIFY(rows.setSource(account.db(), goodsSource()));
    DataGrid grid;
    grid.resize(500, 300);
    grid.setSourceModel(&rows);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.proxy()->setGroupColumns({4});
    grid.expandAll();
    const QModelIndex drinks = grid.proxy()->index(0, 0);
    QCOMPARE(grid.proxy()->rowCount(drinks), GridProxyModel::MemberBatch);
    QVERIFY(rows.cachedRows() <= rows.blockSize() * 8);
    QScrollBar *bar = grid.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(grid.proxy()->rowCount(drinks) > GridProxyModel::MemberBatch);
    QVERIFY(grid.proxy()->rowCount(drinks) <= 900);

    // Opening every one of many small groups reads about what the rows in
    // sight need, not the members of every group once per group opened.
    {
        struct CountedReads : BlockQueryModel
        {
            using BlockQueryModel::BlockQueryModel;
            mutable qint64 reads = 0;
            QVariant data(const QModelIndex &index, int role) const override
            {
                ++reads;
                return BlockQueryModel::data(index, role);
            }
        };
        CountedReads counted(columns);
        QVERIFY(counted.setSource(account.db(), goodsSource()));
        DataGrid many;
        many.resize(500, 300);
        many.setSourceModel(&counted);
        many.setExpandOnArrange(false);
        many.show();
        QVERIFY(QTest::qWaitForWindowExposed(&many));
        many.proxy()->setGroupColumns({0}); // a group per goods
        const int groups = many.proxy()->rowCount();
        QVERIFY(groups > 800);
        counted.reads = 0;
        many.expandAll();
        QVERIFY2(counted.reads < 20 * qint64(groups), qPrintable(QString::number(counted.reads)));
        QVERIFY(counted.cachedRows() <= counted.blockSize() * 8);
        for (int r : {0, groups / 2, groups - 1}) {
            const QModelIndex g = many.proxy()->index(r, 0);
            QVERIFY(many.treeView()->isExpanded(g));
            QCOMPARE(many.proxy()->rowCount(g), 1);
            QVERIFY(g.data().toString().contains(many.proxy()->index(0, 0, g).data().toString()));
        }
        // The view keeps open groups in a hash set: sibling groups spread
        // over its buckets (crowded together, closing thousands took seconds).
        QSet<size_t> lowBits;
        for (int r = 0; r < 16; ++r)
            lowBits.insert(qHash(many.proxy()->index(r, 0)) & 0xF);
        QCOMPARE(lowBits.size(), 16);
        many.collapseAll();
        QVERIFY(!many.treeView()->isExpanded(many.proxy()->index(groups - 1, 0)));
    }
    // Ungrouped rows shown in batches likewise.
    grid.proxy()->setGroupColumns({});
    grid.proxy()->setRowBatch(100);
    QCOMPARE(grid.proxy()->rowCount(), 100);
    bar = grid.view()->verticalScrollBar(); // ungrouped rows have a view of their own
    bar->setValue(bar->maximum());
    QCOMPARE(grid.proxy()->rowCount(), 200);
    grid.setCurrentSourceRow(750);
    QCOMPARE(grid.currentSourceRow(), 750);
    QCOMPARE(grid.proxy()->rowCount(), 800);
}

// Units differing in case only are one group to the database; an outer
// group stays one group over the inner groups it holds, whichever spelling
// each inner group brings, as it is when grouped alone.
void TestBlockModel::nestedGroupsAsTheDatabaseGroups()
{
    QStringList rows = basicMasters();
    rows << QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (2, '零食')")
         << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, jhj, sybz) VALUES ('1', 'a', '饮料', 'kg', 1, 1), "
                           "('2', 'b', '零食', 'KG', 2, 1), ('3', 'c', '零食', 'KG', 3, 1), ('4', 'd', '饮料', 'box', 4, 1), "
                           "('5', 'e', '饮料', NULL, 5, 1), ('6', 'f', '饮料', '', 6, 1)");
    TestAccountSet account(rows);
    QVERIFY(account.ok());
    using C = BlockQueryModel::Column;
    QList<C> columns = goodsColumns();
    columns << C{QStringLiteral("lb"), QStringLiteral("类别")} << C{QStringLiteral("jldw"), QStringLiteral("单位")};
    BlockQueryModel block(columns);
    QVERIFY(block.setSource(account.db(), goodsSource()));
    GridProxyModel grouped;
    grouped.setSourceModel(&block);
    grouped.setGroupSummaries({{2, QStringLiteral("(合计=0.00)")}});
    auto outer = [&] {
        QStringList out;
        for (int r = 0; r < grouped.rowCount(); ++r)
            out << grouped.index(r, 0).data().toString().section(QLatin1Char('('), 1);
        return out;
    };
    grouped.setGroupColumns({5});
    const QStringList alone = outer();
    QCOMPARE(alone, (QStringList{"合计=5.00)", "合计=6.00)", "合计=4.00)", "合计=6.00)"}));
    grouped.setGroupColumns({5, 4});
    QCOMPARE(outer(), alone);
    QStringList shown = walk(grouped);
    for (QString &line : shown)
        line = line.section(QLatin1String(" ("), 0, 0).toLower();
    QCOMPARE(shown, (QStringList{"g 单位 : ", "g 类别 : 饮料", "5", "g 单位 : ", "g 类别 : 饮料", "6",
                                 "g 单位 : box", "g 类别 : 饮料", "4",
                                 "g 单位 : kg", "g 类别 : 零食", "2", "3", "g 类别 : 饮料", "1"}));
}

// A drop-down editor over a long list read in blocks reads only the rows it
// shows: its width comes from the first rows, and a typed name is found by
// the database, literally (quotes and wildcards are ordinary characters) and
// without regard to case.
void TestBlockModel::lookupOverBlocks()
{
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    for (const char *sql : {"UPDATE SPDA SET name = 'AzzB' WHERE code = '100001'",
                            "UPDATE SPDA SET name = 'AXBC' WHERE code = '100002'",
                            "UPDATE SPDA SET name = 'O''Brien' WHERE code = '100004'",
                            "UPDATE SPDA SET name = 'C:\\dir' WHERE code = '100005'",
                            "UPDATE SPDA SET name = 'CXdir' WHERE code = '100006'"})
        QVERIFY(account.exec(QLatin1String(sql)));
    // Far beyond the measured rows: a name wider than any before it.
    QVERIFY(account.exec(QStringLiteral("UPDATE SPDA SET name = '%1' WHERE code = '100900'").arg(QString(50, QLatin1Char('W')))));
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(100);
    m.setMaxBlocks(20); // room for every row, so reading them all would show
    QVERIFY(m.setSource(account.db(), goodsSource()));
    LookupEdit edit;
    edit.setListModel(&m);
    edit.setKeyColumn(0);
    edit.setDisplayColumn(1);
    edit.setFreeText(true);
    edit.setKey(QStringLiteral("100004"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(edit.currentText(), QStringLiteral("O'Brien"));
    QVERIFY(edit.sizeHint().width() < edit.fontMetrics().horizontalAdvance(QString(50, QLatin1Char('W'))));
    edit.showPopup();
    edit.hidePopup();
    QVERIFY(m.cachedRows() <= 100);

    struct Case
    {
        QString typed;
        QVariant key; // the typed text itself when it names no row
    };
    const QList<Case> cases{
        {QStringLiteral("a%b"), QStringLiteral("100777")},
        {QStringLiteral("axb_"), QStringLiteral("100778")},
        {QStringLiteral("o'brien"), QStringLiteral("100004")},
        {QStringLiteral("c:\\DIR"), QStringLiteral("100005")},
        {QStringLiteral("n3"), QStringLiteral("100010")}, // the first in use
        {QStringLiteral("a_b"), QStringLiteral("a_b")},
        {QStringLiteral("c:%"), QStringLiteral("c:%")},
    };
    for (const Case &c : cases) {
        edit.setKey(QStringLiteral("100020"));
        edit.lineEdit()->setText(c.typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.key(), c.key);
    }
    QVERIFY(m.cachedRows() <= 200); // the blocks of the rows shown, not all 900
}

// A reader going through every row (export, printing) reads them through
// one query: in order, each row once, the rows held still bounded, also when
// it jumps or another statement runs on the connection meanwhile.
void TestBlockModel::sequentialReadEqualsPlainQuery()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    const QStringList expected = plainCodes(account.db(), QStringLiteral("sybz = 1"), QStringLiteral("name DESC, code"));
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(16);
    m.setMaxBlocks(2);
    QVERIFY(m.setSource(account.db(), goodsSource()));
    m.sort(1, Qt::DescendingOrder);
    QCOMPARE(m.rowCount(), expected.size());
    for (const bool interrupted : {false, true}) {
        const BlockQueryModel::SequentialRead inOrder(m);
        QStringList read;
        for (int r = 0; r < m.rowCount(); ++r) {
            read << m.value(r, QStringLiteral("code")).toString();
            if (interrupted && r % 16 == 15) {
                QSqlQuery other(account.db());
                QVERIFY(other.exec(QStringLiteral("SELECT COUNT(*) FROM SPDA")) && other.next());
            }
            QVERIFY(m.cachedRows() <= 2 * 16);
        }
        QCOMPARE(read, expected);
    }
    const BlockQueryModel::SequentialRead jumping(m);
    for (const int r : {0, 1, 40, 500, 501, 17, int(expected.size()) - 1, 3})
        QCOMPARE(m.value(r, QStringLiteral("code")).toString(), expected[r]);
}

// The cells of a row are asked for one after another, and the row is found
// once for them; asked again after the blocks changed (read anew after a
// write, another block size, its block let go), the row shows what the
// database holds.
void TestBlockModel::aRowAskedAgainAfterItsBlocksChanged()
{
    TEVARO_REQUIRE_BACKEND();
    TestAccountSet account(goodsRows());
    QVERIFY(account.ok());
    BlockQueryModel m(goodsColumns());
    m.setBlockSize(4);
    m.setMaxBlocks(2);
    QVERIFY(m.setSource(account.db(), goodsSource()));
    const QString code = m.index(0, 0).data().toString();
    QCOMPARE(code, QStringLiteral("100001"));
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("N1"));
    QSqlQuery write(account.db());
    const auto rename = [&](const QString &name) {
        return write.exec(QStringLiteral("UPDATE SPDA SET name = '%1' WHERE code = '%2'").arg(name, code));
    };
    QVERIFY(rename(QStringLiteral("甲")));
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("N1")); // held until read again
    QVERIFY(m.reload());
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("甲"));
    QVERIFY(rename(QStringLiteral("乙")));
    m.setBlockSize(3);
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("乙"));
    QVERIFY(rename(QStringLiteral("丙")));
    for (const int r : {3, 6, 9})
        QVERIFY(!m.index(r, 0).data().toString().isEmpty()); // two blocks kept: the first let go
    QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("丙"));
    QCOMPARE(m.index(0, 2).data().toString(), QStringLiteral("1.26"));
}

QTEST_MAIN(TestBlockModel)
#include "tst_blockmodel.moc"
