// One workstation or till of a contention test: opens the account set, waits
// for the shared start time, then does its acts one round after another and
// prints one line per act ("ok" or what the user would have been told).
// With "step" for the start time each round begins when a line comes on
// standard input instead, so the test decides when the workstations go.
// On the embedded engine it also prints "waiting" whenever a statement finds
// the database locked by another connection and begins to wait.
//
//   contention_driver ACCOUNT_SET DATA_DIR START_MS|step ACT ARG...
//
// Acts: pay CODE... (approve payments: CGFK CODE or XSSK CODE pairs),
// post CODE... (approve receipts), post-pay CODE:AMOUNT... (approve a receipt
// with its immediate payment), new-docs N (new receipts), till-sales N,
// stocktake-list (builds the stocktake list),
// crash-after-post CODE:AMOUNT (the process ends between posting and paying).

#include "AccountSetStore.h"
#include "Clock.h"
#include "DocumentController.h"
#include "FakePrompt.h"
#include "FaultPoint.h"
#include "LockWaits.h"
#include "Session.h"
#include "StocktakeService.h"
#include "SettlementService.h"
#include "TestEnv.h"
#include "TillSale.h"
#include "TillSaleWriter.h"
#include "TradeKinds.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tevaro;
using namespace tevaro::TradeKinds;

namespace {

// Rounds start this far apart, so every process begins each round together.
constexpr qint64 kRoundMs = 250;

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

struct Desk
{
    Session session;
    test::FakePrompt prompt;
    test::ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    test::NoCommands commands;
    WindowContext context() { return WindowContext{session, prompt, dialogs, clock, commands}; }
};

QString outcome(bool ok, const test::FakePrompt &prompt)
{
    return ok ? QStringLiteral("ok") : QStringLiteral("fail: ") + prompt.last().simplified();
}

// Approves the receipt `code`, with a payment of `amount` when one is given.
QString postReceipt(Desk &desk, const QString &code, const QString &amount)
{
    DocumentController c(purchaseReceipt(), desk.context());
    c.open();
    if (!c.locate(code))
        return QStringLiteral("fail: no document ") + code;
    SettlementService::Request r;
    r.partner = c.header().value(QStringLiteral("ghs"));
    r.salesman = c.header().value(QStringLiteral("ywy"));
    r.method = QStringLiteral("现金");
    r.amount = Decimal::parse(amount).value_or(Decimal(0));
    r.sourceCode = code;
    r.sourceTotal = Decimal::fromVariant(c.header().value(QStringLiteral("zje"))).value_or(Decimal(0));
    QString made;
    const auto pay = [&]() -> Status { return SettlementService::settleWithin(desk.session, purchasePayment(), r, &made); };
    QString error;
    const auto result = c.postState(&error, {}, amount.isEmpty() ? std::function<Status()>() : std::function<Status()>(pay));
    if (result == DocumentController::PostResult::Done)
        return QStringLiteral("ok");
    return QStringLiteral("fail: ") + (error.isEmpty() ? desk.prompt.last() : error).simplified();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const bool stepped = args.at(3) == QLatin1String("step");
    const qint64 start = args.at(3).toLongLong();
    const QString act = args.at(4);
    const QStringList rest = args.mid(5);

    AccountSetStore store(test::serverConfig(args.at(2)));
    Status st;
    QSqlDatabase db = store.open(args.at(1), QStringLiteral("driver"), &st);
    if (!db.isOpen()) {
        say(QStringLiteral("fail: ") + st.message());
        return 1;
    }
    const test::BusyWatch watch(db, [] { say(QStringLiteral("waiting")); });
    Desk desk;
    desk.session.setConnection(args.at(1), db.connectionName());
    desk.session.setOperatorId(QStringLiteral("SYSTEM"));
    desk.session.resetPeriod(desk.clock.today());

    if (act == QLatin1String("crash-after-post")) {
        FaultPoint::setHandler([](const char *point) {
            if (qstrcmp(point, "approval.posted") == 0)
                _exit(9); // as a kill at this moment would
            return true;
        });
    }

    int round = 0;
    auto next = [&] {
        if (!stepped) {
            test::waitUntil(start + kRoundMs * round++);
            return;
        }
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            std::exit(3); // the test is gone
    };
    if (act == QLatin1String("pay")) {
        for (int i = 0; i + 1 < rest.size(); i += 2) {
            const DocumentKind &kind = rest.at(i) == QLatin1String("XSSK") ? salesCollection() : purchasePayment();
            DocumentController c(kind, desk.context());
            c.open();
            next();
            const bool found = c.locate(rest.at(i + 1));
            say(outcome(found && c.approveDirect(), desk.prompt));
        }
    } else if (act == QLatin1String("post") || act == QLatin1String("post-pay")
               || act == QLatin1String("crash-after-post")) {
        for (const QString &item : rest) {
            const QStringList parts = item.split(QLatin1Char(':'));
            next();
            say(postReceipt(desk, parts.at(0), parts.value(1)));
        }
    } else if (act == QLatin1String("new-docs")) {
        DocumentController c(purchaseReceipt(), desk.context());
        c.open();
        for (int i = 0; i < rest.value(0).toInt(); ++i) {
            next();
            const bool ok = c.newDocument();
            if (ok)
                c.cancel();
            say(outcome(ok, desk.prompt));
        }
    } else if (act == QLatin1String("till-sales")) {
        for (int i = 0; i < rest.value(0).toInt(); ++i) {
            TillSale sale;
            sale.store = QStringLiteral("S01");
            sale.till = QStringLiteral("001");
            sale.cashier = QStringLiteral("001");
            sale.at = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
            // Against the goods code order, as a customer's basket comes.
            for (const char *goods : {"B2", "A1"}) {
                TillSaleLine line;
                line.goodsCode = QLatin1String(goods);
                line.quantity = Decimal(1);
                line.price = Decimal(3);
                sale.lines << line;
            }
            sale.tenders << TillTender{QStringLiteral("001"), Decimal(6)};
            next();
            const Status written = TillSaleWriter(db).writeNumbered(&sale);
            say(written ? QStringLiteral("ok ") + sale.number : QStringLiteral("fail: ") + written.message().simplified());
        }
    } else if (act == QLatin1String("stocktake-list")) {
        next();
        QString error;
        say(StocktakeService(db).buildList(&error) ? QStringLiteral("ok") : QStringLiteral("fail: ") + error.simplified());
    } else {
        return 2;
    }
    return 0;
}
