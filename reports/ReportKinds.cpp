#include "ReportKinds.h"

namespace tevaro::ReportKinds {

using Kind = QueryRowsModel::Column::Kind;

const QueryKind &settlementQuery()
{
    static const QueryKind k = [] {
        QueryKind q;
        q.window = QStringLiteral("syyjkcx");
        q.caption = QStringLiteral("收银员结款查询");
        q.printTitle = QStringLiteral("收银员结款表");
        // The cashier text matches codes that end with it.
        q.from = QStringLiteral("syyjkcx_v");
        q.keyColumns = {QStringLiteral("jkrq"), QStringLiteral("syy"), QStringLiteral("fkfs")};
        q.condition = QStringLiteral("syy LIKE ? AND jkrq >= ? AND jkrq <= ?");
        q.bindOrder = {QStringLiteral("Edit1"), QStringLiteral("rq1"), QStringLiteral("rq2")};
        q.filters = {{QStringLiteral("Edit1"), QStringLiteral("收银员编码："), QueryKind::Match::Suffix, 6}};
        q.period = QueryKind::Period::Today;
        q.columns = {
            {QStringLiteral("jkrq"), QStringLiteral("结款日期"), Kind::Date},
            {QStringLiteral("syy"), QStringLiteral("收银员编码")},
            {QStringLiteral("skyname"), QStringLiteral("收银员名称")},
            {QStringLiteral("fkfs"), QStringLiteral("付款方式")},
            {QStringLiteral("ysje"), QStringLiteral("应收金额"), Kind::Number, 2, true},
            {QStringLiteral("ssje"), QStringLiteral("实收金额"), Kind::Number, 2, true},
            {QStringLiteral("ce"), QStringLiteral("差额"), Kind::Number, 2, true},
        };
        q.size = QSize(720, 420);
        return q;
    }();
    return k;
}

} // namespace tevaro::ReportKinds
