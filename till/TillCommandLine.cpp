/*
 * Parses the till's command line, opens the named account set and runs one of three commands:
 * setup prints the store, outgoing warehouse, payment methods, receipt footer and promotions;
 * login checks a cashier's password; sale checks the cashier, prices each --item through
 * TillCatalog, collects the --pay tenders and hands the sale to TillSaleWriter. Arguments go
 * through parse() first. Then the stored settings are read, and --backend and --server override
 * them. The account set is then opened once, and every object the command builds uses that one
 * database. Refusals print one line through fail() and exit with 2; figures beyond column range
 * exit with 1 through outOfRange().
 */
#include "TillCommandLine.h"

#include "AccountSetName.h"
#include "AccountSetStore.h"
#include "BusyRetry.h"
#include "CashierLogin.h"
#include "ServerConfig.h"
#include "TillCatalog.h"
#include "TillSaleNumbers.h"
#include "TillSaleWriter.h"
#include "TillSetup.h"

#include <QDateTime>
#include <stdexcept>
#include <QMap>
#include <QSettings>

namespace tevaro {

namespace {

// Connection name under which the account set is opened; every object a run builds shares this one
// connection.
const QString kConnection = QStringLiteral("tevaro-till");

// Options that take a value; the repeatable ones collect every value.
const QStringList kSingle = {QStringLiteral("--backend"), QStringLiteral("--server"),
                             QStringLiteral("--account-set"), QStringLiteral("--till"),
                             QStringLiteral("--cashier"), QStringLiteral("--member"),
                             QStringLiteral("--at"), QStringLiteral("--number")};
const QStringList kRepeated = {QStringLiteral("--item"), QStringLiteral("--pay")};

// Result of parse(): one value per single option, every value in order per repeated option, and
// the bare words (the command and its arguments) in the order given.
struct Parsed
{
    QMap<QString, QString> single;
    QMap<QString, QStringList> repeated;
    QStringList words;
};

// Walks the arguments once: a word not starting with "--" is a bare word, anything else must be a
// known option, and the next argument is consumed as its value. For example "sale --item A:2
// --item B" gives words ["sale"] and --item ["A:2", "B"]. It stops at the first unknown option,
// missing value or repeated single option and sets *error, and p may then hold a partial result.
bool parse(const QStringList &args, Parsed *p, QString *error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            p->words << a;
            continue;
        }
        if (!kSingle.contains(a) && !kRepeated.contains(a)) {
            *error = QStringLiteral("未知的选项 %1.").arg(a);
            return false;
        }
        // An option given as the last argument has no value to take.
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("选项 %1 缺少取值.").arg(a);
            return false;
        }
        // The value is taken as it stands, even when it begins with "--".
        const QString v = args[++i];
        if (kRepeated.contains(a)) {
            p->repeated[a] << v;
        } else if (p->single.contains(a)) {
            *error = QStringLiteral("选项 %1 给出了两次.").arg(a);
            return false;
        } else {
            p->single.insert(a, v);
        }
    }
    return true;
}

} // namespace

TillCommandLine::TillCommandLine(QTextStream &out, QTextStream &err, PasswordReader readPassword)
    : m_out(out), m_err(err), m_readPassword(std::move(readPassword))
{
}

QString TillCommandLine::usage()
{
    return QStringLiteral(
        "用法: tevaro-till [--backend sqlite|postgresql] [--server S] --account-set 账套名 命令\n"
        "命令:\n"
        "  setup                    显示门店、出货仓库、付款方式、收银单结尾和促销\n"
        "  login 收银员             核对收银员密码(从标准输入读取)\n"
        "  sale --till 终端 --cashier 收银员 [--member 会员卡] [--at \"yyyy-MM-dd HH:mm:ss\"] [--number 单号]\n"
        "       --item 编码[:数量[:折扣%]] ... --pay 付款方式:金额 ...\n"
        "                           记录一笔销售;收银员密码从标准输入读取\n");
}

// Every refusal except a range overflow ends with exit status 2; the line may span several lines,
// as when usage() is appended.
int TillCommandLine::fail(const QString &line)
{
    m_err << "tevaro-till: " << line << Qt::endl;
    return 2;
}

// The only place std::overflow_error is caught; any other exception propagates to the caller.
int TillCommandLine::run(const QStringList &arguments)
{
    // Figures typed far beyond any till's (a 39-digit quantity) can make the
    // arithmetic leave its range: one line and a failure status, never an abort.
    try {
        return runCommand(arguments);
    } catch (const std::overflow_error &) {
        return outOfRange();
    }
}

// Shared by run(), by the range checks on --item and --pay figures, and by a write the database
// refuses with a range error, so all three print the same line and exit with 1.
int TillCommandLine::outOfRange()
{
    m_err << "tevaro-till: " << QStringLiteral("数值超出了允许的范围.") << Qt::endl;
    return 1;
}

int TillCommandLine::runCommand(const QStringList &arguments)
{
    Parsed p;
    QString error;
    // arguments[0] is the program name, so parsing starts at the second entry.
    if (!parse(arguments.mid(1), &p, &error))
        return fail(error + QLatin1Char('\n') + usage());
    if (p.words.isEmpty())
        return fail(QStringLiteral("没有给出命令.\n") + usage());
    const QString command = p.words.first();

    QSettings settings;
    QStringList problems;
    // A problem in the stored settings is reported before --backend or --server is looked at;
    // those options then replace only the fields they name.
    ServerConfig config = ServerConfig::fromSettings(settings, &problems);
    if (!problems.isEmpty())
        return fail(problems.first());
    if (p.single.contains(QStringLiteral("--backend"))) {
        const auto b = backendFromKey(p.single.value(QStringLiteral("--backend")));
        if (!b)
            return fail(QStringLiteral("--backend 只能是 sqlite 或 postgresql."));
        config.backend = *b;
    }
    if (p.single.contains(QStringLiteral("--server")))
        config.server = p.single.value(QStringLiteral("--server"));
    // A missing --account-set reaches normalize() as an empty string; whenever normalize() gives
    // no name, the run stops here.
    const auto name = AccountSetName::normalize(p.single.value(QStringLiteral("--account-set")));
    if (!name)
        return fail(QStringLiteral("必须用 --account-set 给出账套名: ") + AccountSetName::invalidMessage());

    AccountSetStore store(config);
    Status st;
    // st is reused by every later step, which writes its own outcome into it.
    QSqlDatabase db = store.open(*name, kConnection, &st);
    if (!st)
        return fail(st.message().simplified());

    // Each command checks its word count: setup and sale take no further words, login exactly one
    // (the cashier); any other combination falls through to the final refusal.
    if (command == QLatin1String("setup") && p.words.size() == 1) {
        TillSetup setup(db);
        TillCatalog catalog(db);
        // A missing store or warehouse prints "-". All these calls share st, and the exit code is
        // read from st only after the promotions have been listed.
        const auto shop = setup.store(&st);
        const auto warehouse = setup.warehouse(&st);
        m_out << "门店: " << shop.value_or(QStringLiteral("-")) << Qt::endl;
        m_out << "出货仓库: " << warehouse.value_or(QStringLiteral("-")) << Qt::endl;
        m_out << "付款方式:" << Qt::endl;
        for (const TillPaymentMethod &m : setup.paymentMethods(&st))
            m_out << "  " << m.code << "  " << m.name << (m.mayExceed ? "  (可超额)" : "") << Qt::endl;
        m_out << "收银单结尾:" << Qt::endl;
        for (const QString &line : setup.receiptFooter(&st))
            m_out << "  " << line << Qt::endl;
        m_out << "促销:" << Qt::endl;
        for (const auto &[code, promo] : catalog.promotions(&st))
            m_out << "  " << code << "  " << promo.price.toString(2) << "  "
                  << promo.firstDay.toString(Qt::ISODate) << " ~ " << promo.lastDay.toString(Qt::ISODate) << "  "
                  << promo.dailyStart.toString(QStringLiteral("HH:mm:ss")) << " ~ "
                  << promo.dailyEnd.toString(QStringLiteral("HH:mm:ss")) << Qt::endl;
        return st ? 0 : fail(st.message().simplified());
    }

    if (command == QLatin1String("login") && p.words.size() == 2) {
        CashierLogin login(db);
        // The password is read only once the command is known to be a well-formed login, so a
        // malformed command never reads standard input.
        QString password = m_readPassword();
        const auto cashier = login.login(p.words.at(1), password, &st);
        password.fill(QChar(0)); // not left behind in freed memory
        if (!cashier)
            return fail(st.message().simplified());
        m_out << "收银员 " << cashier->id << " " << cashier->name << " 已登录" << Qt::endl;
        return 0;
    }

    if (command == QLatin1String("sale") && p.words.size() == 1) {
        for (const QString &required : {QStringLiteral("--till"), QStringLiteral("--cashier")})
            if (!p.single.contains(required))
                return fail(QStringLiteral("必须给出 %1.").arg(required));
        // Items are required here, but payments are not: an empty --pay list passes and is judged
        // by the payment split during the write.
        if (p.repeated.value(QStringLiteral("--item")).isEmpty())
            return fail(QStringLiteral("至少要用 --item 给出一件商品."));

        CashierLogin login(db);
        // Read only after the required options are checked, for the same reason as in login.
        QString password = m_readPassword();
        const auto cashier = login.login(p.single.value(QStringLiteral("--cashier")), password, &st);
        password.fill(QChar(0)); // not left behind in freed memory
        if (!cashier)
            return fail(st.message().simplified());

        TillSale sale;
        sale.till = p.single.value(QStringLiteral("--till"));
        sale.cashier = cashier->id;
        sale.memberCard = p.single.value(QStringLiteral("--member"));
        // --at must match yyyy-MM-dd HH:mm:ss exactly, or fromString() gives an invalid QDateTime
        // and the sale is refused; without --at the current time is used.
        sale.at = p.single.contains(QStringLiteral("--at"))
                      ? QDateTime::fromString(p.single.value(QStringLiteral("--at")), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      : QDateTime::currentDateTime();
        if (!sale.at.isValid())
            return fail(QStringLiteral("--at 的格式应为 yyyy-MM-dd HH:mm:ss."));
        // Keeps hour, minute and second only, dropping any milliseconds from currentDateTime():
        // 14:03:07.512 becomes 14:03:07.
        sale.at.setTime(QTime(sale.at.time().hour(), sale.at.time().minute(), sale.at.time().second()));
        // No store with a successful status means the account set lacks the record, which gets its
        // own message; a failing status is reported as it stands.
        const auto shop = TillSetup(db).store(&st);
        if (!shop)
            return fail(st ? QStringLiteral("账套中没有企业档案(门店编码).") : st.message());
        sale.store = *shop;

        TillCatalog catalog(db);
        for (const QString &item : p.repeated.value(QStringLiteral("--item"))) {
            // Each --item is code[:quantity[:discount%]], with quantity 1 and discount 0 when left
            // out: "A01:2.5:10" rings 2.5 of A01 at 10% off, and "A01" rings one at full price.
            // More than three parts or an unparsable number refuses the whole sale.
            const QStringList parts = item.split(QLatin1Char(':'));
            const auto qty = Decimal::parse(parts.value(1, QStringLiteral("1")));
            const auto discount = Decimal::parse(parts.value(2, QStringLiteral("0")));
            if (parts.size() > 3 || !qty || !discount)
                return fail(QStringLiteral("--item %1: 格式应为 编码[:数量[:折扣%]].").arg(item));
            // The quantity is checked against 19 digits with 4 decimals before ring() multiplies
            // it.
            if (!qty->fits(19, 4))
                return outOfRange();
            // ring() prices at the sale's time, so a promotion counts only if active then; an
            // unknown code stops the sale with ring()'s message.
            const auto line = catalog.ring(parts.at(0), *qty, *discount, sale.at, &st);
            if (!line)
                return fail(st.message().simplified());
            sale.lines << *line;
        }
        for (const QString &pay : p.repeated.value(QStringLiteral("--pay"))) {
            // Each --pay needs exactly two parts; the method name is not checked here but by the
            // payment split inside the write.
            const QStringList parts = pay.split(QLatin1Char(':'));
            const auto amount = Decimal::parse(parts.value(1));
            if (parts.size() != 2 || !amount)
                return fail(QStringLiteral("--pay %1: 格式应为 付款方式:金额.").arg(pay));
            if (!amount->fits(19, 4))
                return outOfRange();
            sale.tenders << TillTender{parts.at(0), *amount};
        }

        // A number of our own making that another till took meanwhile is
        // simply passed over; a number given on the command line is not.
        QList<TillTender> stored;
        // Set by the writer only on success: the tenders as stored (one per method, net of change)
        // and the change due.
        Decimal change;
        if (p.single.contains(QStringLiteral("--number"))) {
            sale.number = p.single.value(QStringLiteral("--number"));
            // BusyRetry::run calls the lambda, which leaves each attempt's status in st and
            // returns its kind; a kind still Busy at the end replaces st with the standard busy
            // message.
            const DbErrorKind kind = BusyRetry::run([&] {
                st = TillSaleWriter(db).write(sale, &stored, &change);
                return st.kind();
            });
            if (kind == DbErrorKind::Busy)
                st = Status::failure(Status::Code::Database, BusyRetry::message(), kind);
        } else {
            // The writer picks the number itself, puts it into sale.number for the receipt, and
            // moves past numbers other tills take meanwhile.
            st = TillSaleWriter(db).writeNumbered(&sale, &stored, &change);
        }
        // A figure the account set refuses as beyond its column is out of
        // range as much as one refused before writing.
        if (st.kind() == DbErrorKind::Range)
            return outOfRange();
        if (!st)
            return fail(st.message().simplified());

        m_out << "销售单号: " << sale.number << "  终端: " << sale.till << "  收银员: " << cashier->name << Qt::endl;
        m_out << "时间: " << sale.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << Qt::endl;
        // Quantity is printed without trailing zeros, the price, discount and net amount to cents,
        // with a mark on lines sold at the promotion price.
        for (const TillSaleLine &l : sale.lines)
            m_out << "  " << l.goodsCode << "  " << l.quantity.normalized().toString() << " x "
                  << l.price.toString(2) << (l.promotion ? " (促销)" : "") << "  折扣 " << l.discount().toString(2)
                  << "  " << l.amount().toString(2) << Qt::endl;
        m_out << "应收: " << sale.total().toString(2) << "  折扣: " << sale.discountTotal().toString(2) << Qt::endl;
        for (const TillTender &t : stored)
            m_out << "  付款 " << t.method << ": " << t.amount.toString(2) << Qt::endl;
        m_out << "找零: " << change.toString(2) << Qt::endl;
        // Read after the sale is committed; a failure here leaves the exit status at 0.
        for (const QString &line : TillSetup(db).receiptFooter(&st))
            m_out << line << Qt::endl;
        return 0;
    }

    // Reached by an unknown command or a known one with the wrong number of words.
    return fail(QStringLiteral("未知的命令或参数不对.\n") + usage());
}

} // namespace tevaro
