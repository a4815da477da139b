/*
 * Drives each report query window as a user would, offscreen, and times it against plain SQL
 * reading the same rows. run() builds a real window with a session, a prompt that records
 * messages, scripted dialogs and the system clock, then in turn measures the working-range query,
 * printing, the whole-period query, a hand-written floor query, a header sort, grouping, block
 * scrolling, memory, the preview and the text export, each beside a plain query built from the
 * model's given source. QueryWindowResult writes one run as 34 tab-separated fields and reads it
 * back; printQueryWindows turns a list of results into tables with verdicts counted in one tally.
 */
#include "QueryWindowBench.h"

#include "BenchSeams.h"
#include "BlockQueryModel.h"
#include "Clock.h"
#include "DataGrid.h"
#include "GridPreviewDialog.h"
#include "GridProxyModel.h"
#include "Prompt.h"
#include "QueryPagesWindow.h"
#include "QueryWindow.h"
#include "ReportFloors.h"
#include "ComputedRows.h"
#include "Dialect.h"
#include "ReportKinds.h"
#include "Session.h"
#include "SqlDate.h"
#include "TextTable.h"
#include "Timing.h"
#include "TracedRuns.h"
#include "Verdict.h"
#include "WindowContext.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace tevaro::bench {

namespace {

// Keeps the last message text and, separately, the last error or warning, which the query and
// export steps check to detect failure; each question is answered yes so no step waits on a user.
class QuietPrompt final : public Prompt
{
public:
    void message(QWidget *, const QString &, Icon icon, const QString &text) override
    {
        if (icon == Icon::Error || icon == Icon::Warning)
            lastError = text;
        lastText = text;
    }
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    QString lastText;
    QString lastError;
};

// The measured windows: every query window of the reports but the cashier
// settlement and the stocktake lists (their own benches' business), the
// pages of a paged window each on their own.
struct Target
{
    QString name;
    // For a page of a paged window this is the page's own kind.
    const QueryKind *kind = nullptr;
    // Set only for pages of a paged window, where page is the tab index; otherwise page stays -1.
    const QueryPagesKind *pages = nullptr;
    int page = -1;
};

// Settlement, count sheet and stocktake gain/loss kinds are left out; pages get the paged window's
// name, a slash and the page's window, keeping them apart from the other names.
QList<Target> targets()
{
    QList<Target> out;
    for (const QueryKind *k : ReportKinds::all()) {
        if (k == &ReportKinds::settlementQuery() || k == &ReportKinds::countSheet()
            || k == &ReportKinds::stocktakeGainLoss())
            continue;
        out << Target{k->window, k};
    }
    const QueryPagesKind &paged = ReportKinds::slotSales();
    for (int i = 0; i < paged.pages.size(); ++i)
        out << Target{paged.window + QLatin1Char('/') + paged.pages[i].second->window, paged.pages[i].second, &paged, i};
    return out;
}

// The column a user sorts by: the first summed column (largest first), else
// the first number, else the second column.
int sortColumn(const QueryKind &k)
{
    for (int i = 0; i < k.columns.size(); ++i)
        if (k.columns[i].footerSum)
            return i;
    for (int i = 0; i < k.columns.size(); ++i)
        if (k.columns[i].kind == QueryRowsModel::Column::Kind::Number)
            return i;
    // With no summed and no number column the second column is used, or the first when there is
    // only one; an empty column list gives -1.
    return qMin(1, int(k.columns.size()) - 1);
}

// The column a user groups by: one with few values (category, store,
// party), else the first column.
int groupColumn(const QueryKind &k)
{
    const QStringList preferred = {QStringLiteral("lb"),      QStringLiteral("ckname"),  QStringLiteral("ck"),
                                   QStringLiteral("ghscode"), QStringLiteral("khcode"),  QStringLiteral("kh"),
                                   QStringLiteral("ghs"),     QStringLiteral("ywy"),     QStringLiteral("skyid"),
                                   QStringLiteral("hyid"),    QStringLiteral("code")};
    // The preferred list's order wins over column order: a kind with both ck and lb columns groups
    // by lb; names compare without case.
    for (const QString &p : preferred)
        for (int i = 0; i < k.columns.size(); ++i)
            if (k.columns[i].field.compare(p, Qt::CaseInsensitive) == 0)
                return i;
    return 0;
}

// The model's order over the source as given (the view): a computed
// result's number, which follows the view's own order, left out.
QString viewOrder(const BlockQueryModel &model, const QSqlDatabase &db)
{
    // When the model reads its given source unchanged, the model's own ORDER BY applies as it is.
    const BlockQueryModel::Source &given = model.givenSource();
    if (model.source().from == given.from)
        return model.order().orderBy();
    // Otherwise terms on ComputedRows' number column are dropped; if none remain, the given
    // source's own order terms are used, with its key columns and null flag, in the engine's
    // dialect.
    QList<KeysetOrder::Term> terms;
    for (const KeysetOrder::Term &t : model.order().terms())
        if (t.column != ComputedRows::numberColumn())
            terms << t;
    if (terms.isEmpty())
        terms = given.order;
    return KeysetOrder(Dialect::of(db).backend(), terms, given.keyColumns, given.keyMayBeNull).orderBy();
}

QString selectList(const BlockQueryModel::Source &s)
{
    // An empty field list selects every column.
    return s.fields.isEmpty() ? QStringLiteral("*") : s.fields.join(QLatin1String(", "));
}

// fromParams are appended before whereParams, matching the order their ? appear in FROM and WHERE;
// whereParams are added only when there is a WHERE.
QString fromWhere(const BlockQueryModel::Source &s, QVariantList *params)
{
    QString sql = QLatin1String(" FROM ") + s.from;
    *params += s.fromParams;
    if (!s.where.isEmpty()) {
        sql += QLatin1String(" WHERE ") + s.where;
        *params += s.whereParams;
    }
    return sql;
}

// Runs a query and reads every row; the rows read.
qint64 readAll(QSqlDatabase db, const QString &sql, const QVariantList &params, QString *error,
               const std::function<void(const QSqlQuery &)> &each = {})
{
    // Returns the number of rows read, or -1 with error set when the query fails.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *error = q.lastError().text() + QStringLiteral("\n  in: ") + sql;
        return -1;
    }
    qint64 n = 0;
    const int fields = q.record().count();
    while (q.next()) {
        // Each value is fetched so the time includes reading every column, not only stepping
        // through rows.
        for (int i = 0; i < fields; ++i)
            q.value(i);
        if (each)
            each(q);
        ++n;
    }
    return n;
}

void paint(QWidget &w)
{
    // Pending events are processed first so queued updates take effect, then grab() renders the
    // widget, putting the painting inside the timed span.
    QCoreApplication::processEvents();
    w.grab();
}

} // namespace

// The field order must match fromLine's indexes; wholeResult is written as 0 or 1.
QString QueryWindowResult::toLine() const
{
    QStringList f = {window, filter, QString::number(rows), QString::number(largestRows), QString::number(firstMs),
                     QString::number(sumsMs), QString::number(plainFirstMs), QString::number(largestFirstMs),
                     QString::number(largestSumsMs), QString::number(plainLargestMs), sortColumn,
                     QString::number(sortMs), QString::number(plainSortMs), groupColumn, QString::number(groupMs),
                     QString::number(plainGroupMs), QString::number(openMb), QString::number(exportMs),
                     QString::number(plainExportMs), QString::number(exportPeakMb), QString::number(pdfMs),
                     QString::number(pdfPages), QString::number(previewMs), QString::number(previewPages),
                     QString::number(plainBlockMs), QString::number(plainAggMs),
                     QString::number(plainLargestBlockMs), QString::number(plainLargestAggMs),
                     QString::number(beforeMb), QString::number(nextBlockMs), QString::number(endMs),
                     QString::number(floorMs), QString::number(floorRows), QString::number(int(wholeResult))};
    return f.join(QLatin1Char('\t'));
}

bool QueryWindowResult::fromLine(const QString &line, QueryWindowResult *out)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    // Any line not split into exactly 34 fields is refused and out is left untouched.
    if (f.size() != 34)
        return false;
    QueryWindowResult r;
    r.window = f[0];
    r.filter = f[1];
    r.rows = f[2].toLongLong();
    r.largestRows = f[3].toLongLong();
    r.firstMs = f[4].toDouble();
    r.sumsMs = f[5].toDouble();
    r.plainFirstMs = f[6].toDouble();
    r.largestFirstMs = f[7].toDouble();
    r.largestSumsMs = f[8].toDouble();
    r.plainLargestMs = f[9].toDouble();
    r.sortColumn = f[10];
    r.sortMs = f[11].toDouble();
    r.plainSortMs = f[12].toDouble();
    r.groupColumn = f[13];
    r.groupMs = f[14].toDouble();
    r.plainGroupMs = f[15].toDouble();
    r.openMb = f[16].toDouble();
    r.exportMs = f[17].toDouble();
    r.plainExportMs = f[18].toDouble();
    r.exportPeakMb = f[19].toDouble();
    r.pdfMs = f[20].toDouble();
    r.pdfPages = f[21].toInt();
    r.previewMs = f[22].toDouble();
    r.previewPages = f[23].toInt();
    r.plainBlockMs = f[24].toDouble();
    r.plainAggMs = f[25].toDouble();
    r.plainLargestBlockMs = f[26].toDouble();
    r.plainLargestAggMs = f[27].toDouble();
    r.beforeMb = f[28].toDouble();
    r.nextBlockMs = f[29].toDouble();
    r.endMs = f[30].toDouble();
    r.floorMs = f[31].toDouble();
    r.floorRows = f[32].toLongLong();
    r.wholeResult = f[33].toInt() != 0;
    *out = r;
    return true;
}

// runs is raised to at least one, so every median has a value to work on.
QueryWindowBench::QueryWindowBench(const QString &accountSet, QSqlDatabase db, int runs)
    : m_accountSet(accountSet), m_db(std::move(db)), m_runs(qMax(1, runs))
{
}

QStringList QueryWindowBench::windows()
{
    QStringList out;
    for (const Target &t : targets())
        out << t.name;
    return out;
}

bool QueryWindowBench::run(const QString &window, QueryWindowResult *out, QString *error)
{
    // If no target has this name, target.kind stays null and the run fails.
    Target target;
    for (const Target &t : targets())
        if (t.name == window)
            target = t;
    if (!target.kind) {
        *error = QStringLiteral("no query window %1").arg(window);
        return false;
    }
    const QueryKind &kind = *target.kind;
    out->window = window;

    // The working range a user keeps: the 30 days up to the last day with
    // sales; the largest result: the whole of the books up to that day.
    QSqlQuery q(m_db);
    // MIN and MAX over no rows return one row of NULLs; the NULL MAX marks an account set without
    // shipments.
    if (!q.exec(QStringLiteral("SELECT MIN(kdrq), MAX(kdrq) FROM XSCH001")) || !q.next() || q.value(1).isNull()) {
        *error = QStringLiteral("no sales shipment in the account set");
        return false;
    }
    const QDate firstDay = SqlDate::read(q.value(0)).date();
    const QDate lastDay = SqlDate::read(q.value(1)).date();
    // The working range is the 30 days ending on lastDay, lastDay included.
    const QDate rangeStart = lastDay.addDays(-29);

    Session session;
    session.setConnection(m_accountSet, m_db.connectionName());
    // The operator is the lowest czyid; SYSTEM is used only when the query fails, while an empty
    // CZYDA gives a NULL value instead.
    session.setOperatorId(q.exec(QStringLiteral("SELECT MIN(czyid) FROM CZYDA")) && q.next() ? q.value(0).toString()
                                                                                         : QStringLiteral("SYSTEM"));
    session.setPeriodEndDate(lastDay);
    session.setPeriodStartDate(rangeStart);
    QuietPrompt prompt;
    ScriptedDialogs dialogs;
    ScriptedCommands commands;
    SystemClock clock;
    const WindowContext context{session, prompt, dialogs, clock, commands};

    std::unique_ptr<QWidget> shown;
    QueryWindow *w = nullptr;
    // A paged window is built whole and switched to the page's tab; shown owns the top-level
    // widget while w points at the page within it.
    if (target.pages) {
        auto *pages = new QueryPagesWindow(*target.pages, context);
        pages->tabs()->setCurrentIndex(target.page);
        w = pages->page(target.page);
        shown.reset(pages);
    } else {
        w = new QueryWindow(kind, context);
        shown.reset(w);
    }
    // The kind's size is applied to the outer widget, whether a paged window or the query window
    // itself.
    shown->resize(kind.size);
    shown->show();
    paint(*shown);
    BlockQueryModel *model = w->model();
    DataGrid *grid = w->grid();

    // What the query keeps besides the period.
    QStringList said;
    if (w->categories() && w->categories()->currentItem())
        said << QStringLiteral("category %1 and below").arg(w->categories()->currentItem()->text(0));
    if (!kind.filters.isEmpty())
        said << QStringLiteral("boxes empty");
    // Windows without a query button run by their last alternate button, whose text is added to
    // the filter description.
    QPushButton *button = w->queryButton() ? w->queryButton() : w->alternateButton(int(kind.alternates.size()) - 1);
    if (!w->queryButton() && button)
        said << button->text();

    // WorkingDate kinds set only lastDay in the start picker; other kinds set rangeStart, or
    // firstDay for the largest result, through lastDay; windows without a start picker keep their
    // own period.
    auto setPeriod = [&](bool largest) {
        if (!w->startPicker())
            return;
        if (kind.period == QueryKind::Period::WorkingDate) {
            w->startPicker()->setDate(lastDay);
        } else {
            w->startPicker()->setDate(largest ? firstDay : rangeStart);
            w->endPicker()->setDate(lastDay);
        }
    };
    QElapsedTimer timer;
    timer.start();
    auto nowMs = [&] { return timer.nsecsElapsed() / 1e6; };
    // 查询 to the rows painted, and to the count and sums shown.
    auto query = [&](double *firstMs, double *sumsMs) {
        // The last error is cleared so a failure is charged to this click only.
        prompt.lastError.clear();
        const double t0 = nowMs();
        button->click();
        paint(*shown);
        *firstMs = nowMs() - t0;
        // firstMs ends after the first paint following the click; the loop then waits in 5 ms
        // slices until the model knows its count, and sumsMs ends after the next paint.
        while (!model->isCountKnown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        paint(*shown);
        *sumsMs = nowMs() - t0;
        return prompt.lastError.isEmpty();
    };
    // The first block and one aggregate of the count and the summed columns,
    // each timed on its own.
    auto plainFirst = [&](double *ms, double *blockMs, double *aggMs) {
        // The plain queries read the model's given source, so they cover the same rows with the
        // same filters and parameters as the window's query.
        const BlockQueryModel::Source s = model->givenSource();
        QStringList aggregates = {QStringLiteral("COUNT(*)")};
        // A column with a footer sum or a footer average adds one SUM to the single aggregate
        // query beside COUNT(*).
        for (const QueryKind::Column &c : kind.columns)
            if (c.footerSum || c.footerAverage)
                aggregates << QStringLiteral("SUM(%1)").arg(c.field);
        QList<double> times, blocks, aggs;
        for (int i = 0; i < m_runs; ++i) {
            // fromWhere appends to the list it gets, so each query needs its own list; both are
            // built before t0, keeping that string work out of the timing.
            QVariantList p1, p2;
            const QString fw1 = fromWhere(s, &p1);
            const QString fw2 = fromWhere(s, &p2);
            const double t0 = nowMs();
            // The block query mirrors the model's first read: the same order, and LIMIT set to the
            // model's block size.
            if (readAll(m_db, QLatin1String("SELECT ") + selectList(s) + fw1 + QLatin1String(" ORDER BY ")
                                  + viewOrder(*model, m_db) + QStringLiteral(" LIMIT %1").arg(model->blockSize()),
                        p1, error) < 0)
                return false;
            const double t1 = nowMs();
            if (readAll(m_db, QLatin1String("SELECT ") + aggregates.join(QLatin1String(", ")) + fw2, p2, error) < 0)
                return false;
            const double t2 = nowMs();
            // The total is the block and the aggregate together; each is also kept on its own.
            times << t2 - t0;
            blocks << t1 - t0;
            aggs << t2 - t1;
        }
        *ms = median(times);
        *blockMs = median(blocks);
        *aggMs = median(aggs);
        return true;
    };

    // 查询 over the typical or the whole period, run after run: the medians of
    // the first rows and of the count and sums, the rows, and the plain query.
    auto measure = [&](bool whole, double *firstMs, double *sumsMs, qint64 *rows, double *plainMs, double *blockMs,
                       double *aggMs) {
        QList<double> firsts, sums;
        // The period is set once; every run clicks again over the same period.
        setPeriod(whole);
        for (int i = 0; i < m_runs; ++i) {
            double f = 0, s = 0;
            if (!query(&f, &s)) {
                *error = prompt.lastError;
                return false;
            }
            firsts << f;
            sums << s;
        }
        *firstMs = median(firsts);
        *sumsMs = median(sums);
        *rows = model->rowCount();
        // rows is the model's row count after the last run; the plain queries follow only when
        // every click succeeded.
        return plainFirst(plainMs, blockMs, aggMs);
    };
    // Resident memory before the first query is the baseline the open-memory verdict compares
    // with.
    out->beforeMb = TracedRuns::currentResidentMb();
    if (!measure(false, &out->firstMs, &out->sumsMs, &out->rows, &out->plainFirstMs, &out->plainBlockMs,
                 &out->plainAggMs))
        return false;

    // 打印: the preview opened, and every page of the typical result written
    // to PDF (what printing paints), the rows held bounded by the model.
    QPushButton *print = w->printButton();
    QTemporaryDir printDir;
    // The script runs when the print click opens a dialog: a preview is shown and painted, its
    // page count read, the PDF written if asked, and the dialog rejected; any other dialog is
    // rejected at once. ms is taken inside the script, before the dialog closes.
    auto preview = [&](bool pdf, double *ms, int *pages) {
        const double t0 = nowMs();
        dialogs.script = [&](QDialog &d) {
            auto *p = qobject_cast<GridPreviewDialog *>(&d);
            if (!p)
                return int(QDialog::Rejected);
            p->show();
            paint(*p);
            *pages = p->layout().pageCount();
            QString failed;
            if (pdf && !p->writePdf(printDir.filePath(QStringLiteral("print.pdf")), &failed))
                *error = failed;
            *ms = nowMs() - t0;
            return int(QDialog::Rejected);
        };
        print->click();
        // The script is cleared so later dialogs are not answered by it.
        dialogs.script = nullptr;
        // Success is read from error staying empty, so error must be empty when preview is called.
        return error->isEmpty();
    };
    // Beyond a thousand pages only the preview is measured (pages paint at
    // some 10 ms each: tens of thousands of pages take minutes).
    if (kind.printable && print) {
        double previewMs = 0;
        // The first pass only previews, to learn the page count; the PDF pass runs only at 1,000
        // pages or fewer, otherwise pdfMs is not written.
        if (!preview(false, &previewMs, &out->pdfPages))
            return false;
        if (out->pdfPages <= 1000 && !preview(true, &out->pdfMs, &out->pdfPages))
            return false;
    }
    // WorkingRange kinds show start..end in ISO form and WorkingDate kinds only the day; other
    // kinds start empty before the parts said above.
    if (kind.period == QueryKind::Period::WorkingRange)
        out->filter = QStringLiteral("%1..%2").arg(rangeStart.toString(Qt::ISODate), lastDay.toString(Qt::ISODate));
    else if (kind.period == QueryKind::Period::WorkingDate)
        out->filter = lastDay.toString(Qt::ISODate);
    if (!said.isEmpty())
        out->filter += (out->filter.isEmpty() ? QString() : QStringLiteral(", ")) + said.join(QLatin1String(", "));

    // The largest result: the whole period.
    if (!measure(true, &out->largestFirstMs, &out->largestSumsMs, &out->largestRows, &out->plainLargestMs,
                 &out->plainLargestBlockMs, &out->plainLargestAggMs))
        return false;
    // The "; largest from" part is what printQueryWindows splits off at the semicolon.
    if (kind.period == QueryKind::Period::WorkingRange)
        out->filter += QStringLiteral("; largest from %1").arg(firstDay.toString(Qt::ISODate));

    // The best single pass a hand writes for the largest result's rows, on
    // the base tables, every row read (at most three runs: it reads them all).
    {
        // The floor spans the largest result's period: from firstDay, or only lastDay for
        // WorkingDate kinds, to the end of lastDay, with the current category's UserRole data when
        // a category tree has a current item.
        const QDate from = kind.period == QueryKind::Period::WorkingDate ? lastDay : firstDay;
        QTreeWidgetItem *current = w->categories() ? w->categories()->currentItem() : nullptr;
        const std::optional<ReportFloor> floor =
            reportFloor(window, SqlDate::bind(SqlDate::startOfDay(from)), SqlDate::bind(SqlDate::endOfDay(lastDay)),
                        current ? current->data(0, Qt::UserRole) : QVariant());
        // Without a floor for this window, the floor fields and wholeResult are left as they were.
        if (floor) {
            out->wholeResult = floor->wholeResult;
            QList<double> times;
            // At most three runs, as each reads every row; floorRows keeps the count from the last
            // run.
            for (int i = 0; i < qMin(m_runs, 3); ++i) {
                const double t0 = nowMs();
                out->floorRows = readAll(m_db, floor->sql, floor->params, error);
                if (out->floorRows < 0)
                    return false;
                times << nowMs() - t0;
            }
            out->floorMs = median(times);
        }
    }

    // A header click on another column, each run the other direction.
    {
        // The column comes from the kind's column list, and its field name is what the table
        // shows.
        const int column = sortColumn(kind);
        out->sortColumn = kind.columns[column].field;
        QList<double> times;
        for (int i = 0; i < m_runs; ++i) {
            const double t0 = nowMs();
            // Even runs sort descending and odd runs ascending, so each click changes the order;
            // the span ends after the paint.
            grid->proxy()->sort(column, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
            paint(*shown);
            times << nowMs() - t0;
        }
        out->sortMs = median(times);
        // The plain sort reads one block in the order viewOrder gives from the model at the time
        // of each run.
        const BlockQueryModel::Source s = model->givenSource();
        times.clear();
        for (int i = 0; i < m_runs; ++i) {
            QVariantList p;
            const QString fw = fromWhere(s, &p);
            const double t0 = nowMs();
            if (readAll(m_db, QLatin1String("SELECT ") + selectList(s) + fw + QLatin1String(" ORDER BY ")
                                  + viewOrder(*model, m_db) + QStringLiteral(" LIMIT %1").arg(model->blockSize()),
                        p, error) < 0)
                return false;
            times << nowMs() - t0;
        }
        out->plainSortMs = median(times);
    }

    // Grouping by one column: the group rows with their sums, plain.
    {
        const int column = groupColumn(kind);
        out->groupColumn = kind.columns[column].field;
        // The plain grouping selects the group field, its COUNT and a SUM per summed column,
        // grouped and ordered by that field; average-only columns are not summed here.
        QStringList aggregates = {out->groupColumn, QStringLiteral("COUNT(*)")};
        for (const QueryKind::Column &c : kind.columns)
            if (c.footerSum)
                aggregates << QStringLiteral("SUM(%1)").arg(c.field);
        const BlockQueryModel::Source s = model->givenSource();
        QList<double> times;
        for (int i = 0; i < m_runs; ++i) {
            QVariantList p;
            const QString fw = fromWhere(s, &p);
            const double t0 = nowMs();
            if (readAll(m_db, QLatin1String("SELECT ") + aggregates.join(QLatin1String(", ")) + fw
                                  + QLatin1String(" GROUP BY ") + out->groupColumn + QLatin1String(" ORDER BY ")
                                  + out->groupColumn,
                        p, error) < 0)
                return false;
            times << nowMs() - t0;
        }
        out->plainGroupMs = median(times);
        // The grid's grouping: the group rows with their sums from the
        // database, painted (the groups open, their first members shown).
        grid->proxy()->sort(-1);
        // The sort is cleared first (column -1), so grouping starts from an unsorted view.
        paint(*shown);
        times.clear();
        // Each run turns grouping on and times it to the paint, then turns it off untimed, so
        // every run starts ungrouped.
        for (int i = 0; i < m_runs; ++i) {
            const double t0 = nowMs();
            grid->proxy()->setGroupColumns({column});
            paint(*shown);
            times << nowMs() - t0;
            grid->proxy()->setGroupColumns({});
            paint(*shown);
        }
        out->groupMs = median(times);
    }

    // Scrolling the largest result as read anew: down a block at a time
    // from the top (each block follows one read before), then a jump to its
    // last row.
    if (out->largestRows > 8 * model->blockSize()) {
        // Scrolling is measured only above eight blocks: with a block size of 1,000 the result
        // needs over 8,000 rows, leaving room for five steps and a distinct jump to the end. The
        // model is reloaded and its count awaited before the first step.
        model->reload();
        paint(*shown);
        while (!model->isCountKnown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QList<double> times;
        for (int step = 1; step <= 5; ++step) {
            const double t0 = nowMs();
            // Step n puts row n times the block size at the top: rows 1,000 to 5,000 for a block
            // size of 1,000; the median of the five steps is kept.
            grid->view()->scrollTo(grid->proxy()->index(step * model->blockSize(), 0),
                                   QAbstractItemView::PositionAtTop);
            paint(*shown);
            times << nowMs() - t0;
        }
        out->nextBlockMs = median(times);
        const double t0 = nowMs();
        grid->view()->scrollToBottom();
        paint(*shown);
        // endMs is a single jump, not a median.
        out->endMs = nowMs() - t0;
    }

    // Memory with the largest result open, scrolled to its last row.
    grid->view()->scrollToBottom();
    paint(*shown);
    grid->view()->scrollToTop();
    paint(*shown);
    // openMb is read after scrolling to the end and back, with the largest result still loaded.
    out->openMb = TracedRuns::currentResidentMb();
    // This preview is of the largest result, since the period was last set to the whole range.
    if (kind.printable && print && !preview(false, &out->previewMs, &out->previewPages))
        return false;

    // 输出 as text: every row of the largest result written once.
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.txt"));
        dialogs.script = [&](QDialog &d) {
            // The dialog the export opens is taken to be a QFileDialog; the temporary path is
            // selected before accepting.
            static_cast<QFileDialog &>(d).selectFile(path);
            return int(QDialog::Accepted);
        };
        prompt.lastError.clear();
        const double t0 = nowMs();
        w->exportRows(GridExport::Format::Text);
        out->exportMs = nowMs() - t0;
        dialogs.script = nullptr;
        if (!prompt.lastError.isEmpty()) {
            *error = prompt.lastError;
            return false;
        }
        // peakResidentMb is the process's peak, so it also covers every earlier step of this run.
        out->exportPeakMb = TracedRuns::peakResidentMb();
        // Plain: every row read and written as text lines.
        const BlockQueryModel::Source s = model->givenSource();
        QVariantList p;
        const QString fw = fromWhere(s, &p);
        QFile plain(dir.filePath(QStringLiteral("plain.txt")));
        if (!plain.open(QIODevice::WriteOnly)) {
            *error = plain.errorString();
            return false;
        }
        const double t1 = nowMs();
        // The plain export reads the whole given source in viewOrder's order and writes
        // comma-joined values with CRLF line ends; fields is taken from the first row and kept for
        // the rest.
        if (readAll(m_db, QLatin1String("SELECT ") + selectList(s) + fw + QLatin1String(" ORDER BY ")
                              + viewOrder(*model, m_db),
                    p, error, [&, fields = -1](const QSqlQuery &row) mutable {
                        if (fields < 0)
                            fields = row.record().count();
                        QStringList values;
                        for (int i = 0; i < fields; ++i)
                            values << row.value(i).toString();
                        plain.write(values.join(QLatin1Char(',')).toUtf8() + "\r\n");
                    })
            < 0)
            return false;
        // plainExportMs covers only the query and the writing, not opening the file.
        out->plainExportMs = nowMs() - t1;
    }
    return true;
}

void printQueryWindows(QTextStream &out, const QString &engine, const QList<QueryWindowResult> &results)
{
    // A computed result's first screen against the single pass yielding it.
    constexpr double kFloorRatio = 1.2;
    // Values below zero print as "-", marking steps that were not measured.
    auto ms = [](double v) { return v < 0 ? QStringLiteral("-") : Verdict::ms(v); };
    // A ratio is shown only when a is not negative and b is above zero.
    auto ratio = [](double a, double b) { return a < 0 || b <= 0 ? QStringLiteral("-") : QString::number(a / b, 'f', 2); };
    Verdict::Tally judge;
    // 查询 to the sums shown, beside its two plain parts: the window shows
    // the first block while the count and sums run beside it.
    auto firstScreen = [&](double firstMs, double sumsMs, double blockMs, double aggMs) {
        // The sums time is judged against 200 ms, with each plain part beside the window time it
        // is compared with as the reason Verdict reports.
        return judge(Verdict::time(sumsMs, 200, Verdict::Bound::Below,
                                   {{QStringLiteral("first block"), blockMs, firstMs},
                                    {QStringLiteral("COUNT/SUM"), aggMs, sumsMs}}));
    };
    out << "Query windows on " << engine
        << " (offscreen, real windows, each in a process of its own; median ms; plain = the same rows read by one\n"
           "query without a window: the first block and one COUNT/SUM aggregate, each timed on its own, the sorted\n"
           "first block, the GROUP BY, every row written as text)" << Qt::endl;
    out << "Queries: the working range is the 30 days up to the last day with sales, boxes empty; \"largest\" is the\n"
           "whole period of the books. Order windows list with 全部; category windows with the first category current.\n"
           "A MISSED target says why, from this run's figures: the plain query over the target already (the floor),\n"
           "or the window above its plain query (ratio over "
        << QString::number(Verdict::kWindowCost, 'f', 1) << ")." << Qt::endl;
    TextTable first({QStringLiteral("window"), QStringLiteral("query"), QStringLiteral("rows"),
                     QStringLiteral("rows shown"), QStringLiteral("with sums"), QStringLiteral("plain block"),
                     QStringLiteral("plain COUNT/SUM"), QStringLiteral("ratio"), QStringLiteral("< 200 ms")});
    first.alignLeft(8);
    for (const QueryWindowResult &r : results) {
        // Each result gives two rows: the working range with the filter text before the semicolon,
        // then the largest, where the text after it loses " largest", so "; largest from D"
        // becomes "largest from D" and an empty part gives just "largest".
        first.add({r.window, r.filter.section(QLatin1Char(';'), 0, 0), QString::number(r.rows), ms(r.firstMs),
                   ms(r.sumsMs), ms(r.plainBlockMs), ms(r.plainAggMs), ratio(r.sumsMs, r.plainBlockMs + r.plainAggMs),
                   firstScreen(r.firstMs, r.sumsMs, r.plainBlockMs, r.plainAggMs)});
        first.add({QString(), QStringLiteral("largest") + r.filter.section(QLatin1Char(';'), 1).remove(QStringLiteral(" largest")),
                   QString::number(r.largestRows), ms(r.largestFirstMs), ms(r.largestSumsMs), ms(r.plainLargestBlockMs),
                   ms(r.plainLargestAggMs), ratio(r.largestSumsMs, r.plainLargestBlockMs + r.plainLargestAggMs),
                   firstScreen(r.largestFirstMs, r.largestSumsMs, r.plainLargestBlockMs, r.plainLargestAggMs)});
    }
    first.print(out);
    out << Qt::endl
        << "The largest result beside the best single pass written on the base tables (every row read, in the shown\n"
           "order; \"view\" is the plain first block and COUNT/SUM of the window's view above). A window that computes its\n"
           "whole result for its first screen (grouped or keyless rows) is judged against that pass: at most "
        << QString::number(kFloorRatio, 'f', 1) << " x." << Qt::endl;
    TextTable floors({QStringLiteral("window"), QStringLiteral("rows"), QStringLiteral("floor rows"),
                      QStringLiteral("floor ms"), QStringLiteral("view ms"), QStringLiteral("with sums"),
                      QStringLiteral("x floor"), QStringLiteral("x view"), QStringLiteral("<= 1.2 x floor")});
    floors.alignLeft(8);
    for (const QueryWindowResult &r : results) {
        // The view figure is the plain largest block and aggregate together.
        const double view = r.plainLargestBlockMs + r.plainLargestAggMs;
        QString verdict = QStringLiteral("-");
        // A floor that read a different row count from the window is missed outright; only with
        // equal counts and a window computing its whole result does the 1.2 limit apply: a 500 ms
        // floor allows up to 600 ms.
        if (r.floorMs >= 0 && r.floorRows != r.largestRows)
            verdict = judge(QStringLiteral("MISSED: the floor reads %1 rows, the window %2").arg(r.floorRows).arg(r.largestRows));
        else if (r.floorMs >= 0 && r.wholeResult)
            verdict = judge(r.largestSumsMs <= kFloorRatio * r.floorMs
                                ? Verdict::met()
                                : QStringLiteral("MISSED: window %1 x the single pass (%2 ms, window %3 ms)")
                                      .arg(QString::number(r.largestSumsMs / r.floorMs, 'f', 2), Verdict::ms(r.floorMs),
                                           Verdict::ms(r.largestSumsMs)));
        floors.add({r.window, QString::number(r.largestRows), r.floorRows < 0 ? QStringLiteral("-") : QString::number(r.floorRows),
                    ms(r.floorMs), ms(view), ms(r.largestSumsMs), ratio(r.largestSumsMs, r.floorMs), ratio(r.largestSumsMs, view),
                    verdict});
    }
    floors.print(out);
    out << Qt::endl << "The largest result: sort by a header click (to its first screen), group by one column" << Qt::endl;
    TextTable arranged({QStringLiteral("window"), QStringLiteral("sort by"), QStringLiteral("ms"), QStringLiteral("plain"),
                        QStringLiteral("ratio"), QStringLiteral("group by"), QStringLiteral("ms"), QStringLiteral("plain"),
                        QStringLiteral("ratio"), QStringLiteral("sort < 1 s"), QStringLiteral("group < 1 s")});
    arranged.alignLeft(9);
    arranged.alignLeft(10);
    for (const QueryWindowResult &r : results) {
        // groupMs below zero marks a window without grouping, whose group verdict is left out.
        const bool grouping = r.groupMs >= 0;
        arranged.add({r.window, r.sortColumn, ms(r.sortMs), ms(r.plainSortMs), ratio(r.sortMs, r.plainSortMs),
                      r.groupColumn, grouping ? ms(r.groupMs) : QStringLiteral("no grouping"), ms(r.plainGroupMs),
                      grouping ? ratio(r.groupMs, r.plainGroupMs) : QStringLiteral("-"),
                      judge(Verdict::time(r.sortMs, 1000, Verdict::Bound::Below,
                                          {{QStringLiteral("sorted first block"), r.plainSortMs}})),
                      grouping ? judge(Verdict::time(r.groupMs, 1000, Verdict::Bound::Below,
                                                     {{QStringLiteral("GROUP BY"), r.plainGroupMs}}))
                               : QStringLiteral("-")});
    }
    arranged.print(out);
    out << Qt::endl << "The largest result read anew: scrolled down a block (median of 5) and to its last row; resident MB"
                       " before 查询 and with it open (scrolled to its end), 输出 as text"
                       " (peak MB: the process's peak), 打印 to its first page previewed" << Qt::endl;
    TextTable largest({QStringLiteral("window"), QStringLiteral("next block ms"), QStringLiteral("to end ms"),
                       QStringLiteral("MB before"), QStringLiteral("MB open"),
                       QStringLiteral("export ms"), QStringLiteral("plain"), QStringLiteral("ratio"),
                       QStringLiteral("peak MB"), QStringLiteral("preview ms"), QStringLiteral("pages"),
                       QStringLiteral("< 150 MB"), QStringLiteral("block, end <= 100 ms"), QStringLiteral("输出 <= 1.3 x plain")});
    for (int c = 11; c <= 13; ++c)
        largest.alignLeft(c);
    // A later block is one block's read: its plain part is the plain first block.
    auto block = [&](const QString &what, double v, const QueryWindowResult &r) {
        // A later block or the end jump is judged at most 100 ms against the plain first block; a
        // negative value counts as met.
        if (v < 0)
            return Verdict::met();
        const QString verdict =
            Verdict::time(v, 100, Verdict::Bound::AtMost, {{QStringLiteral("first block"), r.plainLargestBlockMs}});
        // Said of which read: "MISSED: to end 959 ms: window …".
        return Verdict::isMet(verdict) ? verdict
                                       : QStringLiteral("MISSED: %1 %2 ms: ").arg(what, Verdict::ms(v))
                                             + verdict.mid(int(QStringLiteral("MISSED: ").size()));
    };
    for (const QueryWindowResult &r : results) {
        // The export is judged only when both times were measured; a 1,000 ms plain export allows
        // the window up to 1,300 ms.
        const QString exported =
            r.exportMs < 0 || r.plainExportMs <= 0 ? QStringLiteral("-")
            : r.exportMs <= 1.3 * r.plainExportMs
                ? judge(Verdict::met())
                : judge(QStringLiteral("MISSED: 输出 %1 x plain (%2 ms, plain %3 ms)")
                            .arg(QString::number(r.exportMs / r.plainExportMs, 'f', 2), Verdict::ms(r.exportMs),
                                 Verdict::ms(r.plainExportMs)));
        largest.add({r.window, ms(r.nextBlockMs), ms(r.endMs), QString::number(r.beforeMb, 'f', 0), QString::number(r.openMb, 'f', 0), ms(r.exportMs),
                     ms(r.plainExportMs), ratio(r.exportMs, r.plainExportMs), QString::number(r.exportPeakMb, 'f', 0),
                     ms(r.previewMs), r.previewMs < 0 ? QStringLiteral("-") : QString::number(r.previewPages),
                     judge(Verdict::memory(r.openMb, 150, Verdict::Bound::Below, QStringLiteral("before 查询"), r.beforeMb)),
                     judge(Verdict::all({block(QStringLiteral("next block"), r.nextBlockMs, r),
                                         block(QStringLiteral("to end"), r.endMs, r)})),
                     exported});
    }
    largest.print(out);
    out << Qt::endl << "打印 of the working-range result: every page written to PDF (what printing paints)" << Qt::endl;
    TextTable printed({QStringLiteral("window"), QStringLiteral("rows"), QStringLiteral("pages"), QStringLiteral("ms")});
    // Only results with a counted page get a row; a pdfMs below zero shows as not run.
    for (const QueryWindowResult &r : results)
        if (r.pdfPages > 0)
            printed.add({r.window, QString::number(r.rows), QString::number(r.pdfPages),
                         r.pdfMs < 0 ? QStringLiteral("not run (over 1,000 pages)") : ms(r.pdfMs)});
    printed.print(out);
    // The closing line uses the one tally every verdict in the four tables went through.
    out << Qt::endl
        << (judge.missed ? QStringLiteral("%1 of %2 targets MISSED, each with its reason above").arg(judge.missed).arg(judge.judged)
                         : QStringLiteral("every target met (%1)").arg(judge.judged))
        << Qt::endl;
}

} // namespace tevaro::bench
