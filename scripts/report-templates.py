#!/usr/bin/env python3
"""Draws the 14 print templates every new account set starts with.

Writes database/schema/reports/report-NN.rmf (the raw template stream: the
magic line and JSON), which the account-set seed stores in REPORT as
hexadecimal text. Run it after changing a layout here:

    python3 scripts/report-templates.py
"""
import json
import os

MAGIC = "TEVARO-REPORT 1"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "database", "schema", "reports")
ALL = 15


def text(x, y, w, h, t, size=9, bold=False, align="left middle", frame=0, fmt="", stretch=False, name=""):
    o = {"type": "text", "x": round(x, 2), "y": y, "w": round(w, 2), "h": h, "text": t,
         "font": {"size": size}, "align": align}
    if bold:
        o["font"]["bold"] = True
    if frame:
        o["frame"] = frame
    if fmt:
        o["format"] = fmt
    if stretch:
        o["stretch"] = True
    if name:
        o["name"] = name
    return o


def check(x, y, w, h, t):
    return {"type": "check", "x": round(x, 2), "y": y, "w": round(w, 2), "h": h, "text": t}


def line(x, y, w):
    return {"type": "line", "x": x, "y": y, "w": w, "h": 0, "lineWidth": 0.4}


def stream(page, datasets, bands, title):
    doc = {"title": title, "page": page, "datasets": datasets, "bands": bands}
    return (MAGIC + "\n" + json.dumps(doc, ensure_ascii=False, separators=(",", ":"))).encode("utf-8")


def portrait():
    return {"width": 210, "height": 297, "margins": [10, 10, 10, 10]}


def landscape():
    return {"width": 297, "height": 210, "margins": [10, 10, 10, 10]}


# ------------------------------------------------------------------ archives

# (caption, field or expression, width mm, kind): kind "text", "number",
# "date", "check", "line" (the line number) or a literal expression.
ARCHIVES = [
    (20, "仓库档案表", "仓库档案表", "ckda.Table1", portrait(), [
        ("序号", None, 10, "line"), ("仓库编码", "code", 18, "text"), ("仓库名称", "name", 30, "text"),
        ("联系地址", "dz", 38, "text"), ("联系电话", "dh", 22, "text"), ("传真", "cz", 22, "text"),
        ("联系人", "lxr", 18, "text"), ("备注", "bz", 32, "text")]),
    (21, "客户档案表", "客户档案表", "khda.Table1", landscape(), [
        ("序号", None, 10, "line"), ("客户编码", "code", 18, "text"), ("客户名称", "name", 50, "text"),
        ("所属地区", "dq", 24, "text"), ("联系电话", "lxdh", 28, "text"), ("传真", "cz", 26, "text"),
        ("联系人", "lxr", 20, "text"), ("联系地址", "lxdz", 76, "text"), ("欠款", "ye", 25, "number")]),
    (22, "供货商档案表", "供货商档案表", "ghsda.Table1", landscape(), [
        ("序号", None, 10, "line"), ("编码", "code", 18, "text"), ("名称", "name", 50, "text"),
        ("所属地区", "dq", 24, "text"), ("联系电话", "lxdh", 28, "text"), ("传真", "cz", 26, "text"),
        ("联系人", "lxr", 20, "text"), ("联系地址", "lxdz", 76, "text"), ("欠款", "ye", 25, "number")]),
    (23, "人员档案表", "人员档案表", "ryda.Table1", landscape(), [
        ("序号", None, 9, "line"), ("编码", "code", 12, "text"), ("姓名", "name", 16, "text"),
        ("性别", "xb", 9, "text"), ("部门", "bm", 20, "text"), ("出生日期", "csrq", 19, "date"),
        ("学历", "xl", 12, "text"), ("联系电话", "dh", 22, "text"), ("住址", "zz", 30, "text"),
        ("身份证号", "sfzhm", 33, "text"), ("入职日期", "rzrq", 19, "date"), ("职务", "zw", 14, "text"),
        ("基本工资", "jbgz", 17, "number"), ("业务员", "ywybz", 12, "check"), ("在职", "zzbz", 12, "check"),
        ("发工资", "fgzbz", 12, "check")]),
    (24, "货品档案表", "货品资料档案表", "spda.Table1", landscape(), [
        ("序号", None, 10, "line"), ("货品编码", "code", 22, "text"), ("货品名称", "name", 50, "text"),
        ("类别", "lb", 24, "text"), ("计量单位", "jldw", 16, "text"), ("包装规格", "1*[{ds}.\"包装规格\"]", 18, "expr"),
        ("条形码", "barcode", 32, "text"), ("进货价", "jhj", 26, "number"), ("零售价", "lsj", 26, "number"),
        ("会员价", "hyj", 26, "number"), ("批发价", "pfj", 27, "number")]),
    (25, "会员档案表", "会员档案表", "hyda.Table1", portrait(), [
        ("序号", None, 10, "line"), ("编码", "code", 16, "text"), ("名称", "name", 24, "text"),
        ("联系电话", "lxdh", 24, "text"), ("联系地址", "lxdz", 42, "text"), ("注册日期", "zcrq", 20, "date"),
        ("有效期", "yxq", 20, "date"), ("备注", "bz", 34, "text")]),
]

ALIAS_FIELDS = {"包装规格": "bzgg"}


def archive(rid, rplx, title, dataset, page, columns):
    alias = rplx
    fields = {}
    for caption, field, _, kind in columns:
        if field and kind not in ("expr",):
            fields[caption] = field
    fields.update({k: v for k, v in ALIAS_FIELDS.items() if any(c[3] == "expr" for c in columns)})
    width = page["width"] - page["margins"][0] - page["margins"][2]
    header = [
        text(0, 0, width, 10, title, size=16, bold=True, align="center middle"),
        text(0, 11, 80, 5, "打印日期：[Date]"),
        text(width - 60, 11, 60, 5, "第[Page#]页 共[TotalPages]页", align="right middle"),
    ]
    captions, cells = [], []
    x = 0
    for caption, field, w, kind in columns:
        captions.append(text(x, 0, w, 7, caption, bold=True, align="center middle", frame=15))
        ref = '[%s."%s"]' % (alias, caption)
        if kind == "line":
            cells.append(text(x, 0, w, 6, "[Line#]", align="center middle", frame=15))
        elif kind == "check":
            cells.append(text(x, 0, w, 6, "", frame=15))
            cells.append(check(x + (w - 3.5) / 2, 1.25, 3.5, 3.5, ref))
        elif kind == "number":
            cells.append(text(x, 0, w, 6, ref, align="right middle", frame=15, fmt="0.00"))
        elif kind == "date":
            cells.append(text(x, 0, w, 6, ref, align="center middle", frame=15, fmt="yyyy-MM-dd"))
        elif kind == "expr":
            cells.append(text(x, 0, w, 6, field.format(ds=alias), align="center middle", frame=15))
        else:
            cells.append(text(x, 0, w, 6, ref, frame=15, stretch=True))
        x += w
    assert x <= width + 0.01, (rid, x, width)
    bands = [
        {"type": "pageHeader", "height": 18, "objects": header},
        {"type": "columnHeader", "height": 7, "objects": captions},
        {"type": "masterData", "height": 6, "dataset": dataset, "objects": cells},
    ]
    datasets = [{"name": dataset, "alias": alias, "fields": fields},
                {"name": "ADOTable1", "alias": "企业档案", "fields": {"企业名称": "name"}}]
    return stream(page, datasets, bands, title)


# ----------------------------------------------------------------- documents

DOCS = [
    # id, rplx, spaced title, kind, partner (alias, label)
    (26, "销售订单", "销 售 订 货 单", "order", ("客户档案", "客户")),
    (27, "采购订单", "采 购 订 货 单", "order", ("供货商档案", "供货商")),
    (28, "销售出货单", "销 售 出 货 单", "trade", ("客户档案", "客户")),
    (30, "采购收货单", "采 购 收 货 单", "trade", ("供货商档案", "供货商")),
    (32, "销售退货单", "销 售 退 货 单", "trade", ("客户档案", "客户")),
    (33, "采购退货单", "采 购 退 货 单", "trade", ("供货商档案", "供货商")),
    (34, "销售收款单", "销 售 收 款 单", "payment", ("客户档案", "客户")),
    (35, "采购付款单", "采 购 付 款 单", "payment", ("供货商档案", "供货商")),
]

HEADER_FIELDS = {"单号": "code", "开单日期": "kdrq", "开单人": "kdr", "发票类型": "fplx", "交货日期": "jhrq",
                 "交货地点": "jhdz", "付款方式": "fkfs", "收款总额": "fkje", "单据状态": "zt", "备注": "bz",
                 "总金额": "zje"}
GOODS_LINE = {"货品编码": "spcode", "货品名称": "spname", "单位": "jldw", "包装": "bzgg", "件数": "js",
              "散数": "ss", "数量": "sl", "单价": "dj", "税率": "sui", "金额": "je", "来源单号": "ddcode",
              "已收数量": "shsl"}
PAYMENT_LINE = {"销售单号": "cgdh", "单据总金额": "djje", "已结金额": "yfje", "本次结算": "fkje", "备注": "bz"}
PARTNER_FIELDS = {"编码": "code", "名称": "name", "联系人": "lxr", "联系电话": "lxdh", "联系地址": "lxdz"}


def document(rid, rplx, spaced, kind, partner):
    page = portrait()
    width = 190
    p_alias, p_label = partner
    h = []
    h.append(text(0, 0, width, 10, '[企业档案."企业名称"]〖%s〗' % spaced, size=15, bold=True, align="center middle"))
    y = 12
    h.append(text(0, y, 58, 5, '开单日期：[主表."开单日期"]', fmt="yyyy-MM-dd"))
    h.append(text(60, y, 60, 5, '单号：[主表."单号"]'))
    if kind == "trade":
        h.append(text(122, y, 68, 5, '发票类型：[主表."发票类型"]'))
    elif kind == "order":
        h.append(text(122, y, 68, 5, '交货日期：[主表."交货日期"]', fmt="yyyy-MM-dd"))
    else:
        h.append(text(122, y, 68, 5, '付款方式：[主表."付款方式"]'))
    y += 6
    if kind == "trade":
        h.append(text(0, y, 58, 5, '仓库：[仓库档案."仓库名称"]'))
    elif kind == "order":
        h.append(text(0, y, 120, 5, '交货地点：[主表."交货地点"]'))
    else:
        h.append(text(0, y, 58, 5, '收款总额：[主表."收款总额"]', fmt="#,##0.00"))
    if kind != "order":
        h.append(text(60, y, 60, 5, '开 单 人：[主表."开单人"]'))
    else:
        h.append(text(122, y, 68, 5, '开 单 人：[主表."开单人"]'))
        y += 6
    h.append(text(122 if kind != "order" else 0, y, 68 if kind != "order" else 58, 5,
                  '业务员：[业务员档案."姓名"]'))
    if kind != "order":
        y += 6
        h.append(text(0, y, 58, 5, '单据状态：[主表."单据状态"]'))
    else:
        h.append(text(60, y, 60, 5, '单据状态：[主表."单据状态"]'))
    h.append(text(122, y, 68, 5, "第[Page#]页 共[TotalPages]页", align="right middle"))
    y += 7
    # The partner block, framed.
    h.append({"type": "rect", "x": 0, "y": y, "w": width, "h": 12, "lineWidth": 0.3})
    h.append(text(1, y + 0.5, 45, 5, '%s编码：[%s."编码"]' % (p_label, p_alias)))
    h.append(text(48, y + 0.5, 90, 5, '%s名称：[%s."名称"]' % (p_label, p_alias)))
    h.append(text(140, y + 0.5, 49, 5, '联系人：[%s."联系人"]' % p_alias))
    h.append(text(1, y + 6.5, 60, 5, '联系电话：[%s."联系电话"]' % p_alias))
    h.append(text(63, y + 6.5, 126, 5, '联系地址：[%s."联系地址"]' % p_alias))
    y += 14
    header_height = y

    if kind == "payment":
        cols = [("销售单号", "text", 40), ("单据总金额", "money", 32), ("已结金额", "money", 32),
                ("本次结算", "money", 32), ("备注", "text", 54)]
        sums = ["本次结算"]
    else:
        last = ("已收数量", "qty", 21) if kind == "order" else ("来源单号", "text", 21)
        cols = [("货品编码", "text", 19), ("货品名称", "text", 32), ("单位", "text", 10), ("包装", "pack", 13),
                ("件数", "qty", 14), ("散数", "qty", 14), ("数量", "qty", 16), ("单价", "money", 16),
                ("税率", "rate", 11), ("金额", "money", 24), last]
        sums = ["件数", "散数", "数量", "金额"]
    assert abs(sum(c[2] for c in cols) - width) < 0.01, (rid, sum(c[2] for c in cols))
    captions, cells, page_sums, grand_sums = [], [], [], []
    x = 0
    for caption, ckind, w in cols:
        captions.append(text(x, 0, w, 7, caption, bold=True, align="center middle", frame=15))
        ref = '[子表."%s"]' % caption
        if ckind == "pack":
            cells.append(text(x, 0, w, 6, "1*" + ref, align="center middle", frame=15))
        elif ckind == "rate":
            cells.append(text(x, 0, w, 6, ref + "%", align="right middle", frame=15, fmt="0"))
        elif ckind in ("qty", "money"):
            cells.append(text(x, 0, w, 6, ref, align="right middle", frame=15, fmt="0.00"))
        else:
            cells.append(text(x, 0, w, 6, ref, frame=15, stretch=True))
        if caption in sums:
            s = '[SUM(子表."%s")]' % caption
            page_sums.append(text(x, 0, w, 6, s, align="right middle", frame=15, fmt="0.00"))
            grand_sums.append(text(x, 0, w, 6, s, align="right middle", frame=15, fmt="0.00"))
        x += w
    first_sum = min(o["x"] for o in page_sums)
    page_sums.insert(0, text(0, 0, first_sum, 6, "页计", bold=True, align="center middle", frame=15))
    grand_sums.insert(0, text(0, 0, first_sum, 6, "总计", bold=True, align="center middle", frame=15))
    summary = grand_sums + [
        text(0, 7, width, 5, '备注：[主表."备注"]', stretch=True),
        text(0, 13, 90, 5, "打印日期：[DateTime#]"),
        text(width - 60, 13, 60, 5, "【Tevaro软件】", align="right middle"),
    ]
    bands = [
        {"type": "pageHeader", "height": header_height, "objects": h},
        {"type": "columnHeader", "height": 7, "objects": captions},
        {"type": "masterData", "height": 6, "dataset": "ADOQuery2", "objects": cells},
        {"type": "columnFooter", "height": 6, "objects": page_sums},
        {"type": "summary", "height": 19, "objects": summary},
    ]
    header_fields = dict(HEADER_FIELDS)
    line_fields = PAYMENT_LINE if kind == "payment" else GOODS_LINE
    datasets = [
        {"name": "ADOQuery1", "alias": "主表", "fields": header_fields},
        {"name": "ADOQuery2", "alias": "子表", "fields": line_fields},
        {"name": "ADOTable1", "alias": "企业档案", "fields": {"企业名称": "name", "地址": "dz", "电话": "dh"}},
        {"name": "ADOTable2", "alias": "业务员档案", "fields": {"编码": "code", "姓名": "name"}},
        {"name": "ADOTable3", "alias": p_alias, "fields": PARTNER_FIELDS},
        {"name": "ADOTable5", "alias": "报表档案表", "fields": {"报表类型": "rplx", "报表名称": "rpname"}},
    ]
    if kind != "payment":
        datasets.append({"name": "ADOTable4", "alias": "货品资料档案",
                         "fields": {"货品编码": "code", "条形码": "barcode"}})
    if kind == "trade":
        datasets.append({"name": "ADOTable6", "alias": "仓库档案", "fields": {"仓库编码": "code", "仓库名称": "name"}})
    return stream(page, datasets, bands, rplx)


def main():
    os.makedirs(OUT, exist_ok=True)
    made = {}
    for rid, rplx, title, dataset, page, columns in ARCHIVES:
        made[rid] = archive(rid, rplx, title, dataset, page, columns)
    for rid, rplx, spaced, kind, partner in DOCS:
        made[rid] = document(rid, rplx, spaced, kind, partner)
    for rid, data in made.items():
        with open(os.path.join(OUT, "report-%d.rmf" % rid), "wb") as f:
            f.write(data)
    print("wrote %d templates to %s" % (len(made), os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
