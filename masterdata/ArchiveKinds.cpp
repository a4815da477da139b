/*
 * Builds the six archive list descriptions from small column and box helpers. Each public accessor
 * builds its description once, on first call, into a function-local static and hands out a const
 * reference, so the pointers from all() stay valid for the life of the program. Customers and
 * suppliers come from one builder that differs only in words and names. Warehouses and goods also
 * carry delete rules: tables whose rows mark a code as in use, and rows that are deleted along
 * with it.
 */
#include "ArchiveKinds.h"

namespace tevaro::ArchiveKinds {

namespace {

using Kind = QueryRowsModel::Column::Kind;
using Box = EditBox::Kind;
using Chooser = EditBox::Chooser;

// Builds a text column. Field and item names are read as Latin-1 and captions as UTF-8, since the
// captions hold Chinese text. With no item caption, the 显示 item reuses the column caption. With
// the default empty item name, showItem stays empty, and buildPopup then skips the column, so it
// gets no 显示 entry.
ArchiveColumn text(const char *field, const char *caption, int width, const char *item = "", const char *itemCaption = nullptr)
{
    ArchiveColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.showItem = QString::fromLatin1(item);
    c.showCaption = itemCaption ? QString::fromUtf8(itemCaption) : c.caption;
    return c;
}

// Starts as a text column 80 wide, then sets the number kind and its scale. Scale 0 shows whole
// numbers, as for 包装规格 and the stock limits; scale 2 is used for money.
ArchiveColumn number(const char *field, const char *caption, int scale, const char *item = "", const char *itemCaption = nullptr)
{
    ArchiveColumn c = text(field, caption, 80, item, itemCaption);
    c.kind = Kind::Number;
    c.scale = scale;
    return c;
}

// A date column, always 90 wide.
ArchiveColumn date(const char *field, const char *caption, const char *item = "", const char *itemCaption = nullptr)
{
    ArchiveColumn c = text(field, caption, 90, item, itemCaption);
    c.kind = Kind::Date;
    return c;
}

// A check column, always 60 wide.
ArchiveColumn check(const char *field, const char *caption, const char *item = "", const char *itemCaption = nullptr)
{
    ArchiveColumn c = text(field, caption, 60, item, itemCaption);
    c.kind = Kind::Check;
    return c;
}

// A box is a Text box unless a kind is given. Its width is left at 0, so it accepts as many
// characters as its column holds.
EditBox box(const char *name, const char *field, const char *label, Box kind = Box::Text)
{
    EditBox b;
    b.name = QString::fromLatin1(name);
    b.field = QString::fromLatin1(field);
    b.label = QString::fromUtf8(label);
    b.kind = kind;
    return b;
}

// A Chooser box that also records which chooser it opens.
EditBox chooser(const char *name, const char *field, const char *label, Chooser which)
{
    EditBox b = box(name, field, label, Box::Chooser);
    b.chooser = which;
    return b;
}

// A Pick box whose fixed items are moved in.
EditBox pick(const char *name, const char *field, const char *label, QStringList items)
{
    EditBox b = box(name, field, label, Box::Pick);
    b.pickItems = std::move(items);
    return b;
}

// Customers and suppliers share their design; only words differ.
ArchiveListKind partnerList(bool customers)
{
    ArchiveListKind k;
    const QString who = customers ? QStringLiteral("客户") : QStringLiteral("供货商");
    k.window = customers ? QStringLiteral("khda") : QStringLiteral("ghsda");
    k.table = customers ? QStringLiteral("KHDA") : QStringLiteral("GHSDA");
    k.from = k.table;
    k.caption = who + QStringLiteral("档案");
    k.title = k.caption;
    // The question ends in "代号:" because deleteCurrent appends the row's code, then " 名称:" and its
    // name.
    k.deleteQuestion = QStringLiteral("真的要删除%1档案吗?  代号:").arg(who);
    const char *opening = customers ? "期初欠款" : "期初余额";
    const char *balance = customers ? "欠款" : "余额";
    // The flags set below refer to these columns by position: index 7 is qc and index 8 is ye.
    // Reordering this list moves those flags to other columns.
    k.columns = {text("code", "代号", 60, "N4", customers ? "客户代号" : "代号"),
                 text("name", "名称", 180, "N5", customers ? "客户名称" : "名称"),
                 text("dq", "所属地区", 90, "N6"),
                 text("lxr", "联系人", 80, "N7"),
                 text("lxdh", "联系电话", 120, "N8"),
                 text("cz", "传真", 120, "N9"),
                 text("lxdz", "联系地址", 180, "N10"),
                 number("qc", opening, 2, "N12"),
                 number("ye", balance, 2, "N14"),
                 text("bz", "备注", 150, "N11"),
                 date("rq", "建档日期", "N13")};
    // The running balance is the posting triggers' own: shown, never written here.
    k.columns[8].editable = false;
    // Both the opening amount and the balance are added up in group rows. The list window passes
    // these indexes, {7, 8}, to the grid proxy's group sums.
    k.columns[7].groupSum = true;
    k.columns[8].groupSum = true;
    // ye is listed as protected, so the database keeps it and the list never writes it.
    k.protectedColumns = {QStringLiteral("ye")};
    // The 显示 items follow this order, not the column order: rq (N13) comes before bz (N11).
    k.showOrder = QStringList{"code", "name", "dq", "lxr", "lxdh", "cz", "lxdz", "qc", "ye", "rq", "bz"};
    k.previewTitle = customers ? QStringLiteral("客户档案表") : QStringLiteral("供货商档案");
    // Supplier prints get an empty left header, while customer prints keep the default one.
    if (!customers)
        k.headerLeft.clear();
    k.printDialog = customers ? QStringLiteral("dykhda") : QStringLiteral("dyghsda");

    ArchiveEditKind &e = k.edit;
    e.window = customers ? QStringLiteral("editkh") : QStringLiteral("editghs");
    e.caption = k.caption;
    e.boxes = {box("dxDBEdit1", "code", customers ? "客户代号：" : "供货商代号："),
               box("dxDBEdit2", "name", customers ? "客户名称：" : "供货商名称："),
               chooser("dxDBButtonEdit1", "dq", "所属地区：", Chooser::Region),
               box("dxDBEdit3", "lxdz", "地    址："),
               box("dxDBEdit4", "lxdh", "联系电话："),
               box("dxDBEdit5", "cz", "传    真："),
               box("dxDBEdit6", "lxr", "联 系 人："),
               box("dxDBEdit7", "bz", "备    注："),
               box("dxDBCurrencyEdit1", "qc", customers ? "期初欠款：" : "期初余额：", Box::Money)};
    // Codes are generated when a row is inserted. From base 10000, a table of 37 rows gives 10037,
    // or the next free code after it if that one is taken.
    e.codeRule = CodeRule::GeneratedOnInsert;
    e.codeBase = 10000;
    // Save checks code, name and dq in this order, each with its own message, e.g. 请输入客户代号. for
    // customers.
    e.required = {{QStringLiteral("code"), QStringLiteral("请输入%1代号.").arg(who)},
                  {QStringLiteral("name"), QStringLiteral("请输入%1名称.").arg(who)},
                  {QStringLiteral("dq"), QStringLiteral("请输入%1所属地区.").arg(who)}};
    // Shown when a post fails; the text points to a duplicate code or name.
    e.postFailure = QStringLiteral("%1代号和名称不能有重复.").arg(who);
    return k;
}

ArchiveListKind warehouseList()
{
    ArchiveListKind k;
    k.window = QStringLiteral("ckda");
    k.table = QStringLiteral("CKDA");
    k.from = k.table;
    k.caption = QStringLiteral("仓库档案");
    k.title = k.caption;
    k.deleteQuestion = QStringLiteral("真的要删除仓库档案吗?  代号:");
    // None of these columns names a 显示 item, and columnMenu is turned off below, so the popup has
    // no 显示 submenu.
    k.columns = {text("code", "代号", 60), text("name", "名称", 180), text("dz", "地址", 180), text("dh", "电话", 120),
                 text("cz", "传真", 120), text("lxr", "联系人", 80), text("bz", "备注", 150)};
    // No in-place editing or multi-select: rows change only through the edit window.
    k.editable = false;
    k.columnMenu = false;
    k.previewItem = QStringLiteral("N3");
    k.previewTitle = QStringLiteral("仓库档案表");
    // Warehouse prints keep their natural width instead of being fitted to the page.
    k.fitToWidth = false;
    k.printDialog = QStringLiteral("dyckda");
    // Any document of any kind, the tills' warehouse, stock on hand or a
    // stocktake keeps a warehouse; its zero stock rows go with it.
    for (const char *t : {"CGSH001", "CGTH001", "XSCH001", "XSTH001", "CKLL001", "CKTL001", "SPRK001", "SPZZ001",
                          "SPCX001", "SPSJ001", "SYD001"})
        k.deleteRule.inUse << InUseCheck{QString::fromLatin1(t), QStringLiteral("ck = ?")};
    // CKDD001 is checked twice, on dcck and on drck, so a warehouse on either side of such a row
    // is in use. SPKCDA blocks the delete only where kcsl is not 0. Rows with kcsl 0 do not block
    // and are removed by takeAlong in the same transaction.
    k.deleteRule.inUse << InUseCheck{QStringLiteral("CKDD001"), QStringLiteral("dcck = ?")}
                       << InUseCheck{QStringLiteral("CKDD001"), QStringLiteral("drck = ?")}
                       << InUseCheck{QStringLiteral("POSCK"), QStringLiteral("code = ?")}
                       << InUseCheck{QStringLiteral("SPKCDA"), QStringLiteral("ckcode = ? AND kcsl <> 0")}
                       << InUseCheck{QStringLiteral("PDZCB"), QStringLiteral("ckcode = ?")}
                       << InUseCheck{QStringLiteral("pdykb"), QStringLiteral("ckcode = ?")};
    // Bound once with the warehouse code, like each check above.
    k.deleteRule.takeAlong = QStringLiteral("DELETE FROM SPKCDA WHERE ckcode = ?");

    // codeRule stays Typed, so the user enters the warehouse code.
    ArchiveEditKind &e = k.edit;
    e.window = QStringLiteral("editck");
    e.caption = k.caption;
    e.boxes = {box("dxDBEdit1", "code", "仓库代号："), box("dxDBEdit2", "name", "仓库名称："),
               box("dxDBEdit3", "dz", "地    址："),  box("dxDBEdit4", "dh", "联系电话："),
               box("dxDBEdit5", "cz", "传    真："),  box("dxDBEdit6", "lxr", "联 系 人："),
               box("dxDBEdit7", "bz", "备    注：")};
    e.postFailure = QStringLiteral("仓库代号和名称不能有重复.");
    return k;
}

ArchiveListKind staffList()
{
    ArchiveListKind k;
    k.window = QStringLiteral("ryda");
    k.table = QStringLiteral("RYDA");
    k.from = k.table;
    k.caption = QStringLiteral("人员档案");
    k.title = k.caption;
    k.deleteQuestion = QStringLiteral("真的要删除人员档案吗?  代号:");
    k.columns = {text("code", "编号", 60, "N4"),       text("name", "姓名", 80, "N5"),
                 text("bm", "部门", 90, "N6"),         text("xb", "性别", 50, "N7"),
                 date("csrq", "出生日期", "N8"),        text("xl", "学历", 60, "N9"),
                 text("dh", "电话", 120, "N10"),       text("zz", "住址", 160, "N11"),
                 text("sfzhm", "身份证", 170, "N12"),  date("rzrq", "入职日期", "N13"),
                 text("zw", "职务", 60, "N14"),        number("jbgz", "基本工资", 2, "N15"),
                 check("ywybz", "业务员", "N16"),      check("zzbz", "在职", "N17"),
                 check("fgzbz", "发工资", "N18"),      text("bz", "备注", 150, "N19")};
    // Not editable in place, but columnMenu keeps its default, so the 显示 submenu lists items N4 to
    // N19.
    k.editable = false;
    k.previewItem = QStringLiteral("N20");
    k.previewTitle = QStringLiteral("人员档案表");
    // Staff prints use narrower margins (3.7 mm left, 5.0 mm right) than the 12.7 mm default.
    k.leftMarginMm = 3.7;
    k.rightMarginMm = 5.0;
    k.printDialog = QStringLiteral("dyryda");

    ArchiveEditKind &e = k.edit;
    e.window = QStringLiteral("editry");
    e.caption = k.caption;
    // xb, xl and zw are Pick boxes with fixed items, and bm opens the department chooser.
    e.boxes = {box("dxDBEdit1", "code", "人员编码："),
               box("dxDBEdit2", "name", "人员姓名："),
               pick("dxDBPickEdit1", "xb", "性    别：", {QStringLiteral("男"), QStringLiteral("女")}),
               chooser("dxDBButtonEdit1", "bm", "所属部门：", Chooser::Department),
               pick("dxDBPickEdit2", "xl", "学    历：",
                    {QStringLiteral("小学"), QStringLiteral("中学"), QStringLiteral("高中"), QStringLiteral("技校"),
                     QStringLiteral("中专"), QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
                     QStringLiteral("博士")}),
               box("dxDBDateEdit1", "csrq", "出生日期：", Box::Date),
               pick("dxDBPickEdit3", "zw", "职    务：",
                    {QStringLiteral("职员"), QStringLiteral("主管"), QStringLiteral("主任"), QStringLiteral("经理")}),
               box("dxDBDateEdit2", "rzrq", "入职日期：", Box::Date),
               box("dxDBEdit3", "zz", "住    址："),
               box("dxDBEdit4", "dh", "电    话："),
               box("dxDBEdit5", "sfzhm", "身 份 证："),
               box("dxDBCheckEdit1", "ywybz", "业务员", Box::Check),
               box("dxDBCheckEdit2", "zzbz", "在职", Box::Check),
               box("dxDBCheckEdit3", "fgzbz", "发工资", Box::Check),
               box("dxDBCalcEdit1", "jbgz", "基本工资：", Box::Money),
               box("dxDBEdit6", "bz", "备    注：")};
    // Save requires code, name and bm, checked in this order.
    e.required = {{QStringLiteral("code"), QStringLiteral("请输入人员代号.")},
                  {QStringLiteral("name"), QStringLiteral("请输入人员名称.")},
                  {QStringLiteral("bm"), QStringLiteral("请输入人员所属部门.")}};
    e.postFailure = QStringLiteral("人员编码和名称不能有重复.");
    // 复制 carries these fields into the new row. Code and name are not among them, so the copy
    // starts with both empty.
    e.copyFields = QStringList{"xb", "bm", "xl", "zw", "zz", "dh", "sfzhm", "bz", "ywybz", "zzbz", "fgzbz", "csrq", "rzrq", "jbgz"};
    // copyFirst stays false, so 复制 stands after 增加 on the navigator.
    e.copyCaption = QStringLiteral("复制&V");
    return k;
}

ArchiveListKind goodsList()
{
    ArchiveListKind k;
    k.window = QStringLiteral("spda");
    k.table = QStringLiteral("SPDA");
    // The main supplier's name comes with each row; as a column of its own
    // (not a join) it costs nothing when the rows are only counted.
    k.from = QStringLiteral("(SELECT s.*, (SELECT g.name FROM GHSDA g WHERE g.code = s.mainghs) AS ghsname FROM SPDA s) q");
    // The goods list uses the same text for its window caption and its title panel.
    k.caption = QStringLiteral("货品档案");
    k.title = k.caption;
    k.deleteQuestion = QStringLiteral("真的要删除仓库档案吗?  代号:");
    // The flags below refer to these columns by position: index 0 is code, 6 is mainghs and 7 is
    // ghsname. ghsname has no 显示 item of its own.
    k.columns = {text("code", "代码", 90, "N4", "货品代码"),     text("name", "货品名称", 160, "N5"),
                 text("lb", "类别", 80, "N6", "货品类别"),       text("jldw", "计量单位", 60, "N7"),
                 number("bzgg", "包装规格", 0, "N8"),            text("barcode", "条码", 120, "N9", "条形码"),
                 text("mainghs", "主供货商", 60, "N27"),         text("ghsname", "主供货商", 140),
                 number("jhj", "含税进价", 2, "N10"),            number("suilu", "进价税率", 0, "N28"),
                 number("wsjj", "无税进价", 2, "N29"),           number("lsj", "零售价", 2, "N11"),
                 number("hyj", "会员价", 2, "N12"),              number("pfj", "批发价", 2, "N13"),
                 number("jqj", "加权价", 2, "N14"),              number("cxj", "促销价", 2, "N15"),
                 check("cxbz", "是否促销", "N22"),               check("sybz", "是否使用", "N16"),
                 check("zhsp", "组合货品", "N17"),               check("czsp", "是否称重", "N18", "是否秤重"),
                 text("czspbm", "称重编码", 80, "N19", "秤重编码"), number("kcsx", "库存上限", 0, "N20"),
                 number("kcxx", "库存下限", 0, "N21"),           text("bz", "备注", 150, "N26")};
    // A code changed in the grid would orphan stock rows, recipes and lines.
    k.columns[0].editable = false;
    // Item N27 shows and hides mainghs and ghsname together. buildPopup turns this into the column
    // list {6, 7}.
    k.columns[6].showAlso = QStringLiteral("ghsname");
    // ghsname is read from the subquery over GHSDA, not from SPDA, so it is never edited in place.
    k.columns[7].editable = false;
    // Output items N2 to N29 are taken by columns, so the preview item is N30.
    k.previewItem = QStringLiteral("N30");
    k.previewTitle = QStringLiteral("货品档案表");
    k.printDialog = QStringLiteral("dyspda");
    // Every table here is checked on spcode with the goods code bound once.
    for (const char *t : {"CGDD002", "XSDD002", "CGSH002", "CGTH002", "XSCH002", "XSTH002", "CKDD002", "CKLL002",
                          "CKTL002", "SPRK002", "SPZZ002", "SPCX002", "SYD002", "SPSJ002", "ZHSPDA", "PDZCB", "pdykb",
                          "xscx_t", "spxs_s", "SPLSZ"})
        k.deleteRule.inUse << InUseCheck{QString::fromLatin1(t), QStringLiteral("spcode = ?")};
    // ZHSPDA is checked a second time on code, so a row naming the goods in either column blocks
    // the delete. SPKCDA blocks only where kcsl is not 0; the remaining rows go through takeAlong.
    k.deleteRule.inUse << InUseCheck{QStringLiteral("ZHSPDA"), QStringLiteral("code = ?")}
                       << InUseCheck{QStringLiteral("SPKCDA"), QStringLiteral("spcode = ? AND kcsl <> 0")};
    k.deleteRule.takeAlong = QStringLiteral("DELETE FROM SPKCDA WHERE spcode = ?");

    ArchiveEditKind &e = k.edit;
    e.window = QStringLiteral("editsp");
    e.caption = k.caption;
    // barcode and jqj are ReadOnly boxes, mainghs is looked up through the supplier lookup, and lb
    // opens the category chooser.
    e.boxes = {box("dxDBEdit1", "code", "货品代码："),
               box("dxDBEdit2", "name", "货品名称："),
               chooser("dxDBButtonEdit1", "lb", "货品类别：", Chooser::Category),
               box("dxDBEdit3", "jldw", "计量单位："),
               box("dxDBEdit4", "bzgg", "包装规格= 1×", Box::Money),
               box("dxDBButtonEdit2", "barcode", "条    码：", Box::ReadOnly),
               box("dxDBCheckEdit3", "czsp", "是否称重", Box::Check),
               box("dxDBEdit10", "czspbm", "称重编码："),
               box("Ed3", "mainghs", "主供货商：", Box::SupplierLookup),
               box("dxDBEdit6", "jhj", "含税进价：", Box::Money),
               pick("dxDBPickEdit1", "suilu", "税   率：", {QStringLiteral("17")}),
               box("dxDBEdit15", "wsjj", "无税进价：", Box::Money),
               box("dxDBEdit7", "lsj", "零 售 价：", Box::Money),
               box("dxDBEdit8", "hyj", "会 员 价：", Box::Money),
               box("dxDBEdit9", "pfj", "批 发 价：", Box::Money),
               box("dxDBEdit11", "cxj", "促 销 价：", Box::Money),
               box("dxDBCheckEdit4", "cxbz", "是否促销", Box::Check),
               box("dxDBEdit14", "jqj", "加 权 价：", Box::ReadOnly),
               box("dxDBEdit12", "kcsx", "库存上限：", Box::Money),
               box("dxDBEdit13", "kcxx", "库存下限：", Box::Money),
               box("dxDBCheckEdit1", "zhsp", "是否组合货品", Box::Check),
               box("dxDBCheckEdit2", "sybz", "是否使用", Box::Check),
               box("dxDBEdit16", "bz", "备    注：")};
    // The code is generated on save. From base 100000, a table of 250 rows gives 100250, or the
    // next free code after it if that one is taken.
    e.codeRule = CodeRule::GeneratedOnSave;
    e.codeBase = 100000;
    // code is not required: under GeneratedOnSave it is filled in when the row is saved.
    e.required = {{QStringLiteral("name"), QStringLiteral("请输入贷品名称.")},
                  {QStringLiteral("lb"), QStringLiteral("请输入货品类别.")}};
    e.postFailure = QStringLiteral("货品代码和名称不能有重复.");
    // name is carried by 复制 but code is not, so the copy gets a new code when it is saved.
    e.copyFields = QStringList{"name", "mainghs", "lb", "jldw", "czsp", "zhsp", "sybz",
                               "bzgg", "jhj", "lsj", "hyj", "pfj", "kcxx", "kcsx"};
    e.copyCaption = QStringLiteral("复制&W");
    // 复制 stands before 增加 on the navigator, the only kind that sets this.
    e.copyFirst = true;
    // A new goods row starts with czsp and zhsp off and sybz on.
    e.insertDefaults = {{QStringLiteral("czsp"), 0}, {QStringLiteral("zhsp"), 0}, {QStringLiteral("sybz"), 1}};
    // The code box is read-only except on a new row. The net cost rule and the kit recipe button
    // are turned on only for goods.
    e.codeReadOnlyUnlessNew = true;
    e.netCostRule = true;
    e.kitRecipe = true;
    return k;
}

ArchiveListKind memberList()
{
    ArchiveListKind k;
    k.window = QStringLiteral("hyda");
    k.table = QStringLiteral("HYDA");
    k.from = k.table;
    k.caption = QStringLiteral("客户档案");
    // The title panel reads 会员档案, while the window caption is set on the line above.
    k.title = QStringLiteral("会员档案");
    k.deleteQuestion = QStringLiteral("真的要删除会员档案吗?  代号:");
    k.columns = {text("code", "编号", 100), text("name", "名称", 140), text("lxdh", "联系电话", 120),
                 text("lxdz", "联系地址", 180), date("zcrq", "注册日期"), date("yxq", "有效期"), text("bz", "备注", 150)};
    // With no 显示 submenu and no group items, the popup holds only the output menu.
    k.columnMenu = false;
    k.groupItems = false;
    k.previewItem = QStringLiteral("N2");
    k.previewTitle = QStringLiteral("会员档案表");
    k.printDialog = QStringLiteral("dyhyda");

    ArchiveEditKind &e = k.edit;
    e.window = QStringLiteral("edithy");
    e.caption = QStringLiteral("会员档案");
    e.boxes = {box("dxDBEdit1", "code", "会员编号："),  box("dxDBEdit2", "name", "会员名称："),
               box("dxDBEdit3", "lxdh", "联系电话："),  box("dxDBEdit4", "lxdz", "地    址："),
               box("dxDBDateEdit1", "zcrq", "注册日期：", Box::Date),
               box("dxDBDateEdit2", "yxq", "有 效 期：", Box::Date),
               box("dxDBEdit5", "bz", "备    注：")};
    // Members need only code and name; the code is typed.
    e.required = {{QStringLiteral("code"), QStringLiteral("请输入客户代号.")},
                  {QStringLiteral("name"), QStringLiteral("请输入会员名称.")}};
    e.postFailure = QStringLiteral("会员编号不能有重复.");
    return k;
}

} // namespace

const ArchiveListKind &customers()
{
    // Built once, on the first call; C++ initialises function-local statics only once, even across
    // threads.
    static const ArchiveListKind k = partnerList(true);
    return k;
}

const ArchiveListKind &suppliers()
{
    static const ArchiveListKind k = partnerList(false);
    return k;
}

const ArchiveListKind &warehouses()
{
    static const ArchiveListKind k = warehouseList();
    return k;
}

const ArchiveListKind &staff()
{
    static const ArchiveListKind k = staffList();
    return k;
}

const ArchiveListKind &goods()
{
    static const ArchiveListKind k = goodsList();
    return k;
}

const ArchiveListKind &members()
{
    static const ArchiveListKind k = memberList();
    return k;
}

QList<const ArchiveListKind *> all()
{
    // The order is fixed: customers, suppliers, warehouses, staff, goods, members.
    return {&customers(), &suppliers(), &warehouses(), &staff(), &goods(), &members()};
}

} // namespace tevaro::ArchiveKinds
