/*
 * Parses the tevaro-bench command line, runs the benchmark the command names, prints its results
 * as text tables on the output stream, and reports failures on the error stream with exit code 2.
 * run() reads every option as a key/value pair, builds a ServerConfig, normalizes the account-set
 * name and ensures the catalog before any command runs. generate, approve, query, windows and the
 * two "-one" commands then work in this process on one opened database. userpath and querywindows
 * start this same program again as child processes running the "-one" forms, and read back the one
 * result line each child prints. stocktake opens each named set in turn.
 */
#include "BenchCommandLine.h"

#include "AccountSetName.h"
#include "AccountSetStore.h"
#include "ApprovalBench.h"
#include "Dialect.h"
#include "Generator.h"
#include "ProcessHeap.h"
#include "QueryBench.h"
#include "QueryGrowth.h"
#include "QueryWindowBench.h"
#include "StocktakeBench.h"
#include "TakingTurns.h"
#include "TextTable.h"
#include "UserPathBench.h"
#include "Verdict.h"
#include "WindowOpenBench.h"

#include <QProcess>

#include <QElapsedTimer>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>

namespace tevaro::bench {

namespace {

// Every option takes exactly one value, and run() rejects any other token after the command, so an
// option must be listed here before run() can read it.
const QStringList kOptions = {
    QStringLiteral("--backend"),  QStringLiteral("--server"),     QStringLiteral("--user"),
    QStringLiteral("--account-set"), QStringLiteral("--goods"),   QStringLiteral("--warehouses"),
    QStringLiteral("--document-lines"), QStringLiteral("--till-lines"), QStringLiteral("--receipts"),
    QStringLiteral("--runs"), QStringLiteral("--against"), QStringLiteral("--window"), QStringLiteral("--windows"),
    QStringLiteral("--account-sets"),
};

// Formats a millisecond figure with three decimals below 10, so short times keep their precision,
// and one decimal otherwise: 2.34567 gives "2.346", 123.456 gives "123.5".
QString ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 3 : 1);
}

// Labels report headings with the engine's version. If the version query fails or returns no row,
// only the engine's name is shown. Every backend that is not SQLite is labelled PostgreSQL here.
QString engineName(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (Dialect::of(db).backend() == Backend::Sqlite)
        return q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next()
                   ? QStringLiteral("SQLite ") + q.value(0).toString()
                   : QStringLiteral("SQLite");
    return q.exec(QStringLiteral("SHOW server_version")) && q.next()
               ? QStringLiteral("PostgreSQL ") + q.value(0).toString()
               : QStringLiteral("PostgreSQL");
}

} // namespace

QString BenchCommandLine::usage()
{
    // querywindows-one and userpath-one are not listed here; they are the forms that
    // queryWindows() and userPath() start in child processes.
    return QStringLiteral(
        "usage: tevaro-bench COMMAND --backend sqlite|postgresql --server S [--user ROLE] --account-set NAME [options]\n"
        "  generate  [--goods N] [--warehouses N] [--document-lines N] [--till-lines N]\n"
        "            makes the account set anew (an existing one of that name is dropped) and fills it\n"
        "  approve   [--receipts N]   approval through the posting trigger against plain SQL (default 200)\n"
        "  query     [--runs N]       report queries through their views against plain queries (default 7)\n"
        "  userpath  [--runs N] [--against SMALLER]   what a user waits for in the windows (default 7 runs),\n"
        "            each size in a process of its own; with --against, beside the smaller account set,\n"
        "            the two taking turns run by run\n"
        "  windows   [--runs N] [--window NAME]   opening every document window (or the one named) and its\n"
        "            find dialog (default 21 rounds; reads only)\n"
        "  querywindows [--runs N] [--windows A,B,...] [--account-sets S,M,L]   every query window (or those\n"
        "            named) through the real window beside its plain query and its single-pass floor; with\n"
        "            --account-sets, on each set (each ten times the one before) and how the costs grow\n"
        "  stocktake --account-sets A,B,... [--runs N]   the stocktake list and update on each set (default 3\n"
        "            runs); changes their stock: give it copies\n");
}

int BenchCommandLine::fail(const QString &line)
{
    // Every failure path of run() and its helpers ends here, so exit code 2 always means a failed
    // run, while 0 means a printed report.
    m_err << "tevaro-bench: " << line << Qt::endl;
    return 2;
}

int BenchCommandLine::run(const QStringList &arguments)
{
    // arguments[0] is the program path, which userPath() and queryWindows() reuse to start their
    // children; args[0] is the command.
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return fail(QStringLiteral("no command\n") + usage());
    const QString command = args.first();
    QMap<QString, QString> o;
    // Options are read in pairs after the command. An unknown key, or a key with no value after
    // it, ends the run with the usage text. A repeated option keeps its last value, because
    // QMap::insert replaces the earlier one. Values are not checked against kOptions, so a value
    // may itself begin with "--".
    for (int i = 1; i < args.size(); ++i) {
        if (!kOptions.contains(args[i]) || i + 1 >= args.size())
            return fail(QStringLiteral("bad argument %1\n").arg(args[i]) + usage());
        o.insert(args[i], args[i + 1]);
        ++i;
    }
    // Returns the fallback and leaves *ok untouched when the option is absent. When the option is
    // present, toLongLong sets *ok to whether the text parsed, and text that does not parse yields
    // 0.
    auto number = [&](const QString &key, qint64 fallback, bool *ok) {
        if (!o.contains(key))
            return fallback;
        return o.value(key).toLongLong(ok);
    };

    ServerConfig config;
    // With no --backend, sqlite is used; a key that backendFromKey does not know fails here,
    // before any connection is made.
    const auto backend = backendFromKey(o.value(QStringLiteral("--backend"), QStringLiteral("sqlite")));
    if (!backend)
        return fail(QStringLiteral("--backend must be sqlite or postgresql"));
    config.backend = *backend;
    if (!o.contains(QStringLiteral("--server")))
        return fail(QStringLiteral("--server is required (a data folder, or a PostgreSQL host or socket folder)"));
    config.server = o.value(QStringLiteral("--server"));
    config.pgUser = o.value(QStringLiteral("--user"));
    config.pgMasterDb = QStringLiteral("tevaro_bench_catalog");
    config.schema.cashierDefaultPassword = QStringLiteral("kelvimor");
    // Several account sets given: the last (the largest) stands for them where one is opened.
    const QString lastOfSets = o.value(QStringLiteral("--account-sets")).section(QLatin1Char(','), -1);
    // lastOfSets takes the text after the last comma: "S,M,L" gives "L", a value without commas
    // gives itself, and no --account-sets gives an empty string, so the name falls back to BENCH.
    // An explicit --account-set always wins, and normalize() rejects a name it cannot accept.
    const auto name = AccountSetName::normalize(
        o.value(QStringLiteral("--account-set"), lastOfSets.isEmpty() ? QStringLiteral("BENCH") : lastOfSets));
    if (!name)
        return fail(AccountSetName::invalidMessage());

    // The catalog is ensured before any command, so even a command that only opens an existing set
    // stops early when the catalog cannot be made.
    AccountSetStore store(config);
    Status st = store.ensureCatalog();
    if (!st)
        return fail(st.message());

    if (command == QLatin1String("generate")) {
        bool ok = true;
        // Sizes start from GeneratorSizes' defaults, each given option overrides one of them, and
        // valid() decides whether the result is in range.
        GeneratorSizes sizes;
        sizes.goods = static_cast<int>(number(QStringLiteral("--goods"), sizes.goods, &ok));
        sizes.warehouses = static_cast<int>(number(QStringLiteral("--warehouses"), sizes.warehouses, &ok));
        sizes.documentLines = number(QStringLiteral("--document-lines"), sizes.documentLines, &ok);
        sizes.tillLines = number(QStringLiteral("--till-lines"), sizes.tillLines, &ok);
        if (!ok || !sizes.valid())
            return fail(QStringLiteral("sizes out of range"));
        // An existing set of the same name is dropped first, so generate always times a fresh
        // creation; a failed drop stops before anything is created.
        if (store.exists(*name) && !(st = store.drop(*name)))
            return fail(st.message());
        // This timer spans creation, generation and statistics, so the final seconds figure
        // includes the creation milliseconds printed just before it.
        QElapsedTimer total;
        total.start();
        if (!(st = store.create(*name, QStringLiteral("benchmark"), {})))
            return fail(st.message());
        m_out << "account set " << *name << " created in " << total.elapsed() << " ms" << Qt::endl;
        QSqlDatabase db = store.open(*name, QStringLiteral("bench"), &st);
        if (!st)
            return fail(st.message());
        QString error;
        Generator generator(db, sizes, Generator::Mode::Bulk);
        // Each finished generator step is printed as it completes, with its milliseconds
        // right-aligned in eight columns, so a long load shows its progress.
        const bool done = generator.run(&error, [this](const QString &step, qint64 elapsed) {
            m_out << QStringLiteral("  %1 ms  %2").arg(elapsed, 8).arg(step) << Qt::endl;
        });
        if (!done)
            return fail(error);
        QSqlQuery q(db);
        // count yields -1 when a count query fails, so the summary still prints in full. The one
        // QSqlQuery is reused for every count.
        auto count = [&](const QString &sql) { return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1; };
        m_out << "generated on " << engineName(db) << " in " << total.elapsed() / 1000.0 << " s: "
              << count(QStringLiteral("SELECT COUNT(*) FROM SPDA")) << " goods, "
              << count(QStringLiteral("SELECT COUNT(*) FROM CKDA")) << " warehouses, "
              << count(QStringLiteral("SELECT COUNT(*) FROM SPKCDA")) << " stock rows, "
              << count(QStringLiteral("SELECT (SELECT COUNT(*) FROM CGDD002) + (SELECT COUNT(*) FROM XSDD002) "
                                      "+ (SELECT COUNT(*) FROM CGSH002) + (SELECT COUNT(*) FROM XSCH002) "
                                      "+ (SELECT COUNT(*) FROM CGTH002) + (SELECT COUNT(*) FROM XSTH002) "
                                      "+ (SELECT COUNT(*) FROM CKDD002) + (SELECT COUNT(*) FROM SPRK002) "
                                      "+ (SELECT COUNT(*) FROM CGFK002) + (SELECT COUNT(*) FROM XSSK002)"))
              << " document lines, " << count(QStringLiteral("SELECT COUNT(*) FROM spxs_s")) << " till lines"
              << Qt::endl;
        return 0;
    }

    // userpath and stocktake return before the single database below is opened, because they open
    // their own sets: userpath in child processes, stocktake one after another.
    if (command == QLatin1String("userpath"))
        return userPath(arguments, config.backend, *name, o.value(QStringLiteral("--against")));
    if (command == QLatin1String("stocktake")) {
        bool ok = true;
        const int runs = static_cast<int>(number(QStringLiteral("--runs"), 3, &ok));
        if (!ok || runs < 1)
            return fail(QStringLiteral("--runs must be a positive number"));
        // With no --account-sets, the one normalized name is the only set; otherwise stocktake()
        // normalizes each listed name again itself.
        return stocktake(store, o.value(QStringLiteral("--account-sets"), *name).split(QLatin1Char(',')), runs);
    }

    // Every command from here on works on this one connection to the named set.
    QSqlDatabase db = store.open(*name, QStringLiteral("bench"), &st);
    if (!st)
        return fail(st.message());
    QString error;

    if (command == QLatin1String("approve")) {
        bool ok = true;
        const int receipts = static_cast<int>(number(QStringLiteral("--receipts"), 200, &ok));
        if (!ok || receipts < 1)
            return fail(QStringLiteral("--receipts must be a positive number"));
        // In process on the embedded engine, every posting makes SQLite build
        // and drop temporary b-trees of a few hundred KB; with glibc's default
        // heap trimming that memory goes back to the kernel each time. The
        // embedded engine is therefore measured twice: as any process runs by
        // default, and with the heap kept (trim threshold raised).
        struct Pass
        {
            QString heap;
            QList<ApprovalResult> results;
        };
        // The default pass always runs; the second "kept" pass is added only for SQLite in a glibc
        // build.
        QList<Pass> passes = {{QStringLiteral("default"), {}}};
#ifdef __GLIBC__
        if (config.backend == Backend::Sqlite)
            passes << Pass{QStringLiteral("kept"), {}};
#endif
        for (Pass &pass : passes) {
#ifdef __GLIBC__
            // keepFreedMemory is called only when the kept pass starts, after the default pass has
            // finished, so the default figures are taken with the process's normal heap behaviour.
            if (pass.heap == QLatin1String("kept"))
                ProcessHeap::keepFreedMemory();
#endif
            // Each pass uses a fresh ApprovalBench that runs both variants and appends their
            // results to that pass's own list; a failure in either pass ends the command.
            ApprovalBench bench(db, receipts);
            if (!bench.run({ApprovalBench::Variant::Direct, ApprovalBench::Variant::AgainstOrder}, &pass.results,
                           &error))
                return fail(error);
        }
        // The round count in the heading comes from the first result of the first pass, or is 0
        // when that pass produced no results.
        m_out << "Approval on " << engineName(db)
              << " (median per approval, one transaction each; trigger and plain SQL in "
              << (passes.first().results.isEmpty() ? 0 : passes.first().results.first().rounds)
              << " interleaved rounds)" << Qt::endl;
        TextTable table({QStringLiteral("approving a purchase receipt"), QStringLiteral("heap"), QStringLiteral("n"),
                         QStringLiteral("trigger ms"), QStringLiteral("plain SQL ms"), QStringLiteral("ratio"),
                         QStringLiteral("rounds q1-q3 (min-max)"), QStringLiteral("same changes"),
                         QStringLiteral("goal <= 1.2")});
        table.alignLeft(8);
        auto two = [](double v) { return QString::number(v, 'f', 2); };
        // There is one row per variant per pass, so SQLite on glibc shows each variant twice, once
        // per heap setting. The verdict judges the ratio against 1.2 with the round quartiles and
        // both times as context.
        for (const Pass &pass : passes)
            for (const ApprovalResult &r : pass.results)
                table.add({r.variant, pass.heap, QString::number(r.approvals), ms(r.triggerMs), ms(r.floorMs),
                           two(r.ratio()),
                           QStringLiteral("%1-%2 (%3-%4)").arg(two(r.roundQ1), two(r.roundQ3), two(r.roundLow),
                                                                two(r.roundHigh)),
                           r.sameChanges ? QStringLiteral("yes") : QStringLiteral("NO"),
                           Verdict::ratio(r.ratio(), 1.2, r.roundQ1, r.roundQ3, r.triggerMs, r.floorMs)});
        table.print(m_out);
        return 0;
    }

    if (command == QLatin1String("query")) {
        bool ok = true;
        const int runs = static_cast<int>(number(QStringLiteral("--runs"), 7, &ok));
        if (!ok || runs < 1)
            return fail(QStringLiteral("--runs must be a positive number"));
        QueryBench bench(db, runs);
        QueryProbe probe;
        QList<QueryResult> results;
        // probe() finds the period and the goods code that the report queries are filled with.
        // run() is reached only when the probe succeeds, and error holds the message of whichever
        // call failed.
        if (!bench.probe(&probe, &error) || !bench.run(reportQueries(probe), &results, &error))
            return fail(error);
        const bool embedded = config.backend == Backend::Sqlite;
        m_out << "Report queries on " << engineName(db) << " (median of up to " << runs
              << " runs, execute and read every row; period " << probe.firstDay.toString(Qt::ISODate) << " to "
              << probe.lastDay.toString(Qt::ISODate) << ", goods " << probe.goodsCode << ")" << Qt::endl;
        TextTable table({QStringLiteral("window   view       filter"), QStringLiteral("rows"),
                         QStringLiteral("view ms"), QStringLiteral("plain ms"), QStringLiteral("ratio"),
                         QStringLiteral("same rows"), QStringLiteral("goal")});
        table.alignLeft(6);
        for (const QueryResult &r : results) {
            QString goal;
            // The 2 ms goal is judged only for queries flagged with it and only on the embedded
            // engine; otherwise the goal column stays empty. The plain query's time goes along as
            // the reference.
            if (r.goal2ms && embedded)
                goal = QStringLiteral("< 2 ms ")
                       + Verdict::time(r.viewMs, 2, Verdict::Bound::Below, {{QStringLiteral("query"), r.plainMs}});
            table.add({r.name, QString::number(r.rows), ms(r.viewMs), ms(r.plainMs), QString::number(r.ratio(), 'f', 2),
                       r.sameResult ? QStringLiteral("yes") : QStringLiteral("NO"), goal});
        }
        table.print(m_out);
        return 0;
    }
    if (command == QLatin1String("windows")) {
        bool ok = true;
        const int runs = static_cast<int>(number(QStringLiteral("--runs"), 21, &ok));
        if (!ok || runs < 1)
            return fail(QStringLiteral("--runs must be a positive number"));
        QList<WindowOpenResult> results;
        // An empty --window value is passed through as it is, and WindowOpenBench decides which
        // windows it opens.
        if (!WindowOpenBench(*name, db, runs, o.value(QStringLiteral("--window"))).run(&results, &error))
            return fail(error);
        m_out << "Opening the document windows on " << engineName(db) << ", account set " << *name << " (median of "
              << runs << " rounds, every window once a round; MB of resident memory added by the first run)" << Qt::endl;
        TextTable table({QStringLiteral("window"), QStringLiteral("documents"), QStringLiteral("median ms"),
                         QStringLiteral("slowest ms"), QStringLiteral("MB added"), QStringLiteral("SQL ms"),
                         QStringLiteral("its statements (traced)"), QStringLiteral("<= 50 ms")});
        table.alignLeft(6);
        table.alignLeft(7);
        // Tally counts each verdict that passes through it and how many were missed; the text it
        // returns unchanged is what goes into the table.
        Verdict::Tally judge;
        for (const WindowOpenResult &r : results) {
            // Each window's median is judged against at most 50 ms, with the traced SQL time and
            // its statements as the breakdown.
            const QString verdict = judge(Verdict::time(r.ms, 50, Verdict::Bound::AtMost,
                                                        {{QStringLiteral("SQL"), r.sql.sqlMs, -1, r.sql.describe()}}));
            table.add({r.step, QString::number(r.rows), ms(r.ms), ms(r.maxMs), QString::number(r.addedMb, 'f', 1),
                       ms(r.sql.sqlMs), r.sql.describe(), verdict});
        }
        table.print(m_out);
        // results.size() serves as the total here because each result went through judge exactly
        // once above.
        m_out << (judge.missed ? QStringLiteral("%1 of %2 MISSED").arg(judge.missed).arg(results.size())
                         : QStringLiteral("all %1 met").arg(results.size()))
              << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("querywindows")) {
        // SkipEmptyParts turns "A,,B" into A and B. Without --windows, every window that
        // QueryWindowBench::windows() lists is measured.
        const QStringList windows = o.contains(QStringLiteral("--windows"))
                                        ? o.value(QStringLiteral("--windows")).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                        : QueryWindowBench::windows();
        // Without --account-sets, only the one named set is measured. The engine name is read here
        // from this connection, because each child prints only its result line.
        const QStringList sets = o.contains(QStringLiteral("--account-sets"))
                                     ? o.value(QStringLiteral("--account-sets")).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                     : QStringList{*name};
        return queryWindows(arguments, engineName(db), windows, sets);
    }
    // This is the child form started by queryWindows(): it measures one window on one set and
    // prints the single line that QueryWindowResult::fromLine parses back. Its default is 5 runs.
    if (command == QLatin1String("querywindows-one")) {
        bool ok = true;
        const int runs = static_cast<int>(number(QStringLiteral("--runs"), 5, &ok));
        if (!ok || runs < 1)
            return fail(QStringLiteral("--runs must be a positive number"));
        QueryWindowResult r;
        if (!QueryWindowBench(*name, db, runs).run(o.value(QStringLiteral("--window")), &r, &error))
            return fail(error);
        m_out << r.toLine() << Qt::endl;
        return 0;
    }
    // This is the child form started by userPath(). setAwaitTurn makes each run wait for its turn
    // with the other child through TakingTurns, and each result goes out as one line for
    // UserPathResult::fromLine.
    if (command == QLatin1String("userpath-one")) {
        bool ok = true;
        const int runs = static_cast<int>(number(QStringLiteral("--runs"), 7, &ok));
        if (!ok || runs < 1)
            return fail(QStringLiteral("--runs must be a positive number"));
        QList<UserPathResult> results;
        UserPathBench bench(*name, db, runs);
        bench.setAwaitTurn(&TakingTurns::await);
        if (!bench.run(&results, &error))
            return fail(error);
        for (const UserPathResult &r : results)
            m_out << r.toLine() << Qt::endl;
        return 0;
    }
    // Any other word, including a misspelled command, ends here with the usage text.
    return fail(QStringLiteral("unknown command %1\n").arg(command) + usage());
}

int BenchCommandLine::userPath(const QStringList &arguments, Backend backend, const QString &name, const QString &against)
{
    // Each size runs in a process of its own, so the memory one leaves
    // behind does not flatter the other; the two take turns run by run, so
    // that both sizes are timed under the same load of the machine and the
    // growth between them compares like with like.
    QStringList common;
    // mid(2) drops the program path and the command. The remaining pairs are copied except
    // --account-set and --against, which each child gets anew. For example, "userpath --backend
    // sqlite --server d --account-set L --against S --runs 7" leaves "--backend sqlite --server d
    // --runs 7" in common.
    const QStringList args = arguments.mid(2);
    for (int i = 0; i + 1 < args.size(); i += 2)
        if (args[i] != QLatin1String("--account-set") && args[i] != QLatin1String("--against"))
            common << args[i] << args[i + 1];
    // With --against, the smaller set is put first, so outputs.first() holds its lines and
    // outputs.last() those of the named set. Without it, the single process is both first and
    // last.
    QStringList sets = {name};
    if (!against.isEmpty())
        sets.prepend(against);
    QList<QStringList> processes;
    for (const QString &set : sets)
        processes << QStringList{QStringLiteral("userpath-one")} + common + QStringList{QStringLiteral("--account-set"), set};
    QList<QStringList> outputs;
    // TakingTurns::run starts the program once per argument list; if any child fails, the whole
    // command fails and names both sets.
    if (!TakingTurns::run(arguments.first(), processes, &outputs))
        return fail(QStringLiteral("the user path on %1 failed").arg(sets.join(QStringLiteral(" and "))));
    // Lines that do not parse as a result are skipped, so other output from a child does not break
    // the table.
    auto results = [](const QStringList &lines) {
        QList<UserPathResult> out;
        for (const QString &line : lines) {
            UserPathResult r;
            if (UserPathResult::fromLine(line, &r))
                out.append(r);
        }
        return out;
    };
    const QList<UserPathResult> large = results(outputs.last());
    // Without --against, small stays empty, so every row has no partner and the cells for the
    // smaller time, the growth and the smaller MB stay empty.
    const QList<UserPathResult> small = against.isEmpty() ? QList<UserPathResult>() : results(outputs.first());
    const bool embedded = backend == Backend::Sqlite;
    m_out << "What a user waits for on " << (embedded ? "SQLite" : "PostgreSQL") << " (median ms; MB of resident memory "
          << "added by the first run; growth = " << name << " / " << (against.isEmpty() ? QStringLiteral("-") : against)
          << ")" << Qt::endl;
    TextTable table({QStringLiteral("step"), QStringLiteral("n"), against.isEmpty() ? QStringLiteral("-") : against + QStringLiteral(" ms"),
                     name + QStringLiteral(" ms"), QStringLiteral("growth"), QStringLiteral("MB added"),
                     QStringLiteral("MB in all"), QStringLiteral("SQL ms"), QStringLiteral("its statements (traced)"),
                     QStringLiteral("goal"), QStringLiteral("")});
    table.alignLeft(8);
    table.alignLeft(10);
    for (int i = 0; i < large.size(); ++i) {
        const UserPathResult &r = large[i];
        // Steps are matched by name, not by position, so a step that only the larger set reports
        // still gets its own row.
        const auto same = std::find_if(small.cbegin(), small.cend(),
                                       [&](const UserPathResult &x) { return x.step == r.step; });
        const UserPathResult *s = same == small.cend() ? nullptr : &*same;
        // Growth is the larger time over the smaller: 30 ms against 12 ms gives "2.50". It stays
        // empty when the smaller time is 0, so nothing is divided by zero. "MB added" reads
        // "smaller / larger", for example "1.2 / 3.4".
        table.add({r.step, QString::number(r.runs), s ? ms(s->ms) : QString(), ms(r.ms),
                   s && s->ms > 0 ? QString::number(r.ms / s->ms, 'f', 2) : QString(),
                   (s ? QString::number(s->addedMb, 'f', 1) + QStringLiteral(" / ") : QString())
                       + QString::number(r.addedMb, 'f', 1),
                   QString::number(r.residentMb, 'f', 0), ms(r.sql.sqlMs), r.sql.describe(), r.target.goal(),
                   r.target.judge(r, s)});
    }
    table.print(m_out);
    return 0;
}

int BenchCommandLine::stocktake(AccountSetStore &store, const QStringList &sets, int runs)
{
    // engine and embedded end up describing the last set opened, and the update goal below depends
    // on them.
    QString engine;
    bool embedded = true;
    QList<QPair<QString, StocktakeResult>> results;
    for (const QString &set : sets) {
        const auto name = AccountSetName::normalize(set);
        if (!name)
            return fail(AccountSetName::invalidMessage());
        Status st;
        QSqlDatabase db = store.open(*name, QStringLiteral("bench"), &st);
        if (!st)
            return fail(st.message());
        engine = engineName(db);
        embedded = Dialect::of(db).backend() == Backend::Sqlite;
        StocktakeResult r;
        QString error;
        // A run that fails with an empty error message does not stop the command, and its result
        // is still tabulated. A message is written to the error stream when the changes differ.
        if (!StocktakeBench(db, runs).run(&r, &error) && !error.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(*name, error));
        if (!r.sameChanges)
            m_err << *name << ": " << error << Qt::endl;
        // Progress goes to the error stream, so it never mixes with the table on the output
        // stream.
        m_err << "  " << *name << ": update " << r.updateMs << " ms" << Qt::endl; // progress
        results.append({*name, r});
    }
    // The update goal is 10 s on SQLite and 30 s otherwise; the column heading shows goalMs /
    // 1000, for example "update <= 10 s".
    const double goalMs = embedded ? 10000 : 30000;
    m_out << "Stocktake on " << engine << " (median of " << runs
          << " runs: list built, every other stock row counted, update with uncounted goods to 0; plain: the same "
             "update as one INSERT … SELECT and one UPDATE … FROM, rolled back; gap: the longest time without a "
             "progress report; MB: the process's peak resident memory during the act)"
          << Qt::endl;
    TextTable table({QStringLiteral("account set"), QStringLiteral("list rows"), QStringLiteral("count lines"),
                     QStringLiteral("build ms"), QStringLiteral("update ms"), QStringLiteral("plain ms"),
                     QStringLiteral("gap ms"), QStringLiteral("MB before"), QStringLiteral("build MB"),
                     QStringLiteral("update MB"), QStringLiteral("same changes"),
                     QStringLiteral("update <= %1 s").arg(goalMs / 1000), QStringLiteral("<= 100 MB")});
    table.alignLeft(11);
    table.alignLeft(12);
    Verdict::Tally judge;
    // Each set is judged twice, once for time and once for memory, so judge.judged is twice the
    // number of sets. Memory is judged on the larger of the two peaks: 80 and 120 MB give 120,
    // against 100 MB, with the starting figure as context.
    for (const auto &[set, r] : results) {
        const QString time = judge(Verdict::time(r.updateMs, goalMs, Verdict::Bound::AtMost,
                                                 {{QStringLiteral("two statements"), r.plainMs}}));
        const QString memory = judge(Verdict::memory(std::max(r.buildPeakMb, r.updatePeakMb), 100,
                                                     Verdict::Bound::AtMost, QStringLiteral("before"), r.beforeMb));
        table.add({set, QString::number(r.listRows), QString::number(r.countLines), ms(r.buildMs), ms(r.updateMs),
                   ms(r.plainMs), ms(r.longestGapMs), QString::number(r.beforeMb, 'f', 0),
                   QString::number(r.buildPeakMb, 'f', 0), QString::number(r.updatePeakMb, 'f', 0),
                   r.sameChanges ? QStringLiteral("yes") : QStringLiteral("NO"), time, memory});
    }
    table.print(m_out);
    m_out << (judge.missed ? QStringLiteral("%1 of %2 MISSED").arg(judge.missed).arg(judge.judged)
                           : QStringLiteral("all %1 met").arg(judge.judged))
          << Qt::endl;
    return 0;
}

int BenchCommandLine::queryWindows(const QStringList &arguments, const QString &engine, const QStringList &windows,
                                   const QStringList &sets)
{
    // Each window in a process of its own: the memory one leaves behind
    // does not weigh on the next.
    QStringList common;
    // Pairs are copied as in userPath(), dropping --windows, --account-set and --account-sets,
    // because each child is given its own --account-set and --window.
    const QStringList args = arguments.mid(2);
    for (int i = 0; i + 1 < args.size(); i += 2)
        if (args[i] != QLatin1String("--windows") && args[i] != QLatin1String("--account-set")
            && args[i] != QLatin1String("--account-sets"))
            common << args[i] << args[i + 1];
    // bySet[s] collects every window's result on set s for that set's table. growth collects one
    // row per window, holding its results in set order, for the growth table. Windows form the
    // outer loop, so each set's table lists the windows in the order given.
    QList<QList<QueryWindowResult>> bySet(sets.size());
    QList<QueryGrowthRow> growth;
    for (const QString &w : windows) {
        QueryGrowthRow row{w, {}};
        for (int s = 0; s < sets.size(); ++s) {
            QProcess p;
            // The child's error stream is forwarded to this one so its messages appear live; only
            // its standard output is read.
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(arguments.first(), QStringList{QStringLiteral("querywindows-one")} + common
                                           + QStringList{QStringLiteral("--account-set"), sets[s],
                                                         QStringLiteral("--window"), w});
            QueryWindowResult r;
            // waitForFinished(-1) waits without a time limit. A child that cannot be started,
            // exits nonzero, or prints output that fromLine cannot parse once trimmed stops the
            // whole command.
            if (!p.waitForFinished(-1) || p.exitCode() != 0
                || !QueryWindowResult::fromLine(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), &r))
                return fail(QStringLiteral("the query window %1 failed on %2").arg(w, sets[s]));
            // Progress: a large account set takes minutes per window.
            m_err << "  " << (sets.size() > 1 ? sets[s] + QLatin1Char('\t') : QString()) << r.toLine() << Qt::endl;
            bySet[s] << r;
            row.bySize << r;
        }
        growth << row;
    }
    // With one set, its table is printed without a heading. With several, each set gets a headed
    // table, followed by the growth table.
    for (int s = 0; s < sets.size(); ++s) {
        if (sets.size() > 1)
            m_out << Qt::endl << "Account set " << sets[s] << ":" << Qt::endl;
        printQueryWindows(m_out, engine, bySet[s]);
    }
    if (sets.size() > 1) {
        m_out << Qt::endl;
        printQueryGrowth(m_out, engine, sets, growth);
    }
    return 0;
}

} // namespace tevaro::bench
