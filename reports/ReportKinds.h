#pragma once

#include "QueryKind.h"

namespace tevaro::ReportKinds {

// 收银员结款查询: recorded cashier settlements per day, cashier and method.
const QueryKind &settlementQuery();

// Stock, receivables and payables, sales and purchase reports.
const QueryKind &currentStock();      // 货品库存数量表
const QueryKind &stockValue();        // 货品库存金额表
const QueryKind &stockWarning();      // 货品库存预警表, with 负库存
const QueryKind &supplierStock();     // 供货商库存查询
const QueryKind &receivables();       // 应收款汇总
const QueryKind &payables();          // 应付款汇总
const QueryKind &salesSummary();      // 货品销售汇总表
const QueryKind &purchaseSummary();   // 货品采购汇总表
const QueryKind &salesDetails();      // 货品销售明细表
const QueryKind &purchaseDetails();   // 货品采购明细表
const QueryKind &customerSales();     // 按客户查销售
const QueryKind &supplierPurchases(); // 供货商供货查询
const QueryKind &supplierSales();     // 供货商销售查询

// Open sales and purchase orders with their lines.
const QueryKind &salesOrdersOpen();    // 销售订单执行情况
const QueryKind &purchaseOrdersOpen(); // 采购订单执行情况

// A category and all below it, chosen in a tree.
const QueryKind &categoryPurchases();     // 类别进货查询
const QueryKind &categorySales();         // 类别销售查询
const QueryKind &categoryStock();         // 类别库存查询
const QueryKind &customerCategorySales(); // 客户类别销售查询

// What the tills sold.
const QueryKind &tillSales();       // 销售单查询, with the lines of the current sale
const QueryKind &memberPurchases(); // 会员消费查询
const QueryKind &tillGoodsSales();  // 商品时段销售查询
const QueryKind &tillMargins();     // 商品销售毛利
const QueryKind &promotionSales();  // 促销商品销售查询

// The stocktake.
const QueryKind &countSheet();        // 盘点报表: the list with an empty counted column
const QueryKind &stocktakeGainLoss(); // 盘点盈亏查询: the recorded result at cost price

// 时段销售查询: per time slot of one day, and per day of a period.
const QueryPagesKind &slotSales();

// Every query window, each opened by the menu command of its window name.
QList<const QueryKind *> all();

} // namespace tevaro::ReportKinds
