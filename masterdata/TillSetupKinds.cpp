/*
 * Defines the two till set-up tables as function-local static SetupTableKind values. Each is built
 * on its first call and returned by reference, so callers can keep pointers to them. Both use the
 * same five navigator buttons.
 */
#include "TillSetupKinds.h"

#include "ServerConfig.h"

#include <QSettings>

namespace tevaro::TillSetupKinds {

namespace {

using B = DataNavigator::Button;

QList<DataNavigator::ButtonDef> buttons()
{
    return {{B::Insert, QStringLiteral("增加&A"), QStringLiteral("Insert")},
            {B::Edit, QStringLiteral("修改&E"), QStringLiteral("Edit")},
            {B::Post, QStringLiteral("保存&S"), QStringLiteral("Post")},
            {B::Cancel, QStringLiteral("取消&C"), QStringLiteral("Cancel")},
            {B::Close, QStringLiteral("退出&X"), QStringLiteral("Close")}};
}

} // namespace

const SetupTableKind &cashiers()
{
    // The skyid key is typed by hand. newRow presets skypass, which is not among the grid's
    // columns, so a new cashier gets a password this window never shows.
    static const SetupTableKind k{
        QStringLiteral("syyda"),
        QStringLiteral("收银员档案"),
        QSize(420, 330),
        {QStringLiteral("skyda"),
         {QStringLiteral("skyid")},
         QString(),
         {{QStringLiteral("skyid"), QStringLiteral("收银员编码"), 6, {}, false, false, 100},
          {QStringLiteral("skyname"), QStringLiteral("收银员名称"), 50, {}, false, false, 200}},
         buttons()},
        [] {
            // The setting of the day, not the one the account set was made with.
            return QVariantMap{{QStringLiteral("skypass"),
                                ServerConfig::fromSettings(QSettings()).schema.cashierDefaultPassword}};
        }};
    return k;
}

const SetupTableKind &paymentMethods()
{
    // The yn_ce column carries the choice list 是 and 否. The trailing {} leaves newRow empty, so
    // new rows start with nothing preset.
    static const SetupTableKind k{
        QStringLiteral("syfkfsda"),
        QStringLiteral("收银付款方式档案"),
        QSize(460, 330),
        {QStringLiteral("syfkfs"),
         {QStringLiteral("code")},
         QString(),
         {{QStringLiteral("code"), QStringLiteral("编码"), 10, {}, false, false, 80},
          {QStringLiteral("name"), QStringLiteral("名称"), 50, {}, false, false, 160},
          {QStringLiteral("yn_ce"), QStringLiteral("是否超额付款"), 2, {QStringLiteral("是"), QStringLiteral("否")}, false,
           false, 100}},
         buttons()},
        {}};
    return k;
}

} // namespace tevaro::TillSetupKinds
