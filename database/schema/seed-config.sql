-- Configuration rows every new account set starts with, with or without the
-- demonstration business. Statements are separated by lines "--;;".
--
-- Passwords never appear here: {{operatorPassword}} becomes a fresh hash of the
-- initial operator password, {{tillSalesPassword}} the tills' sales-permission
-- password, both from settings. {{day-N}} is the date N days before the day the
-- account set is made.
--;;
-- The two operators; both start with the initial operator password.
INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('SYSTEM', '系统管理员', {{operatorPassword}})
--;;
INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('001', '李明华', {{operatorPassword}})
--;;
-- Rights: SYSTEM holds these 58; 001 holds the same and 9 more. Nobody holds
-- 修改操作员密码.
INSERT INTO menu (czyid, czyname, menuname) VALUES
  ('SYSTEM', '系统管理员', '企业档案'),
  ('SYSTEM', '系统管理员', '仓库档案'),
  ('SYSTEM', '系统管理员', '地区档案'),
  ('SYSTEM', '系统管理员', '客户档案'),
  ('SYSTEM', '系统管理员', '供货商档案'),
  ('SYSTEM', '系统管理员', '会员档案'),
  ('SYSTEM', '系统管理员', '部门档案'),
  ('SYSTEM', '系统管理员', '人员档案'),
  ('SYSTEM', '系统管理员', '货品类别档案'),
  ('SYSTEM', '系统管理员', '货品资料档案'),
  ('SYSTEM', '系统管理员', '销售订单'),
  ('SYSTEM', '系统管理员', '销售出货'),
  ('SYSTEM', '系统管理员', '销售退货'),
  ('SYSTEM', '系统管理员', '采购订单'),
  ('SYSTEM', '系统管理员', '采购收货'),
  ('SYSTEM', '系统管理员', '采购退货'),
  ('SYSTEM', '系统管理员', '仓库对调'),
  ('SYSTEM', '系统管理员', '直接进仓'),
  ('SYSTEM', '系统管理员', '货品组装'),
  ('SYSTEM', '系统管理员', '货品拆卸'),
  ('SYSTEM', '系统管理员', '领料单'),
  ('SYSTEM', '系统管理员', '退料单'),
  ('SYSTEM', '系统管理员', '销售收款单'),
  ('SYSTEM', '系统管理员', '应收款汇总'),
  ('SYSTEM', '系统管理员', '采购付款单'),
  ('SYSTEM', '系统管理员', '应付款汇总'),
  ('SYSTEM', '系统管理员', '收银员档案'),
  ('SYSTEM', '系统管理员', 'POS机设置'),
  ('SYSTEM', '系统管理员', '付款方式'),
  ('SYSTEM', '系统管理员', '修改收银员档案'),
  ('SYSTEM', '系统管理员', '收银员日结账'),
  ('SYSTEM', '系统管理员', '收银员日结账查询'),
  ('SYSTEM', '系统管理员', '销售单明细查询'),
  ('SYSTEM', '系统管理员', '会员销费查询'),
  ('SYSTEM', '系统管理员', '时段销售查询'),
  ('SYSTEM', '系统管理员', '商品时段销售查询'),
  ('SYSTEM', '系统管理员', '商品销售毛利查询'),
  ('SYSTEM', '系统管理员', '操作员档案'),
  ('SYSTEM', '系统管理员', '货品销售汇总表'),
  ('SYSTEM', '系统管理员', '货品销售明细表'),
  ('SYSTEM', '系统管理员', '销售订单执行情况'),
  ('SYSTEM', '系统管理员', '货品采购汇总表'),
  ('SYSTEM', '系统管理员', '货品采购明细表'),
  ('SYSTEM', '系统管理员', '采购订单执行情况'),
  ('SYSTEM', '系统管理员', '当前库存报表'),
  ('SYSTEM', '系统管理员', '库存金额报表'),
  ('SYSTEM', '系统管理员', '分类库存报表'),
  ('SYSTEM', '系统管理员', '库存预警报表'),
  ('SYSTEM', '系统管理员', '时段销售图表'),
  ('SYSTEM', '系统管理员', '商品销售图表'),
  ('SYSTEM', '系统管理员', '分类销售图表'),
  ('SYSTEM', '系统管理员', '建立盘点清单'),
  ('SYSTEM', '系统管理员', '打印盘点报表'),
  ('SYSTEM', '系统管理员', '录入实盘数据'),
  ('SYSTEM', '系统管理员', '实盘数据入账'),
  ('SYSTEM', '系统管理员', '盘点盈亏查询'),
  ('SYSTEM', '系统管理员', '商品促销管理'),
  ('SYSTEM', '系统管理员', '促销商品销售查询')
--;;
INSERT INTO menu (czyid, czyname, menuname) VALUES
  ('001', '李明华', '企业档案'),
  ('001', '李明华', '仓库档案'),
  ('001', '李明华', '地区档案'),
  ('001', '李明华', '客户档案'),
  ('001', '李明华', '供货商档案'),
  ('001', '李明华', '会员档案'),
  ('001', '李明华', '部门档案'),
  ('001', '李明华', '人员档案'),
  ('001', '李明华', '货品类别档案'),
  ('001', '李明华', '货品资料档案'),
  ('001', '李明华', '销售订单'),
  ('001', '李明华', '销售出货'),
  ('001', '李明华', '销售退货'),
  ('001', '李明华', '采购订单'),
  ('001', '李明华', '采购收货'),
  ('001', '李明华', '采购退货'),
  ('001', '李明华', '仓库对调'),
  ('001', '李明华', '直接进仓'),
  ('001', '李明华', '货品组装'),
  ('001', '李明华', '货品拆卸'),
  ('001', '李明华', '领料单'),
  ('001', '李明华', '退料单'),
  ('001', '李明华', '销售收款单'),
  ('001', '李明华', '应收款汇总'),
  ('001', '李明华', '采购付款单'),
  ('001', '李明华', '应付款汇总'),
  ('001', '李明华', '收银员档案'),
  ('001', '李明华', 'POS机设置'),
  ('001', '李明华', '付款方式'),
  ('001', '李明华', '修改收银员档案'),
  ('001', '李明华', '收银员日结账'),
  ('001', '李明华', '收银员日结账查询'),
  ('001', '李明华', '销售单明细查询'),
  ('001', '李明华', '会员销费查询'),
  ('001', '李明华', '时段销售查询'),
  ('001', '李明华', '商品时段销售查询'),
  ('001', '李明华', '商品销售毛利查询'),
  ('001', '李明华', '操作员档案'),
  ('001', '李明华', '货品销售汇总表'),
  ('001', '李明华', '货品销售明细表'),
  ('001', '李明华', '销售订单执行情况'),
  ('001', '李明华', '货品采购汇总表'),
  ('001', '李明华', '货品采购明细表'),
  ('001', '李明华', '采购订单执行情况'),
  ('001', '李明华', '当前库存报表'),
  ('001', '李明华', '库存金额报表'),
  ('001', '李明华', '分类库存报表'),
  ('001', '李明华', '库存预警报表'),
  ('001', '李明华', '时段销售图表'),
  ('001', '李明华', '商品销售图表'),
  ('001', '李明华', '分类销售图表'),
  ('001', '李明华', '建立盘点清单'),
  ('001', '李明华', '打印盘点报表'),
  ('001', '李明华', '录入实盘数据'),
  ('001', '李明华', '实盘数据入账'),
  ('001', '李明华', '盘点盈亏查询'),
  ('001', '李明华', '商品促销管理'),
  ('001', '李明华', '促销商品销售查询'),
  ('001', '李明华', '货品损溢'),
  ('001', '李明华', '按供货商查进货'),
  ('001', '李明华', '按供货商查销售'),
  ('001', '李明华', '按供货商查库存'),
  ('001', '李明华', '按类别查进货'),
  ('001', '李明华', '按类别查销售'),
  ('001', '李明华', '按类别查库存'),
  ('001', '李明华', '按客户查销售'),
  ('001', '李明华', '客户类别销售')
--;;
-- Payment methods of purchase payments and sales collections, in this order.
INSERT INTO FKFS (FKFS) VALUES ('现金'), ('支票'), ('汇款')
--;;
INSERT INTO FPLX (fpname) VALUES ('收据'), ('普通发票'), ('增值税发票')
--;;
-- Till payment methods: cash may be tendered above the amount due, a cheque may not.
INSERT INTO syfkfs (code, name, yn_ce) VALUES ('001', '现金', '是'), ('002', '支票', '否')
--;;
INSERT INTO qx001 (passw) VALUES ({{tillSalesPassword}})
--;;
-- One sample member.
INSERT INTO HYDA (code, name, lxdh, lxdz, zcrq, yxq, bz) VALUES
  ('001', '王丽娟', '13917264853', '上海市闵行区七莘路1839弄12号', '2002-09-16 00:00:00.000', '2003-12-31 00:00:00.000', '金卡会员')
--;;
-- Three sample settlements of cashier 001: cash and cheque on one day, cash on a
-- later one, each received in full. With the demonstration business they are
-- the settlements of that cashier's till sales up to those days.
INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES
  ('{{day-8}} 00:00:00.000', '001', '现金', 42.80, 42.80),
  ('{{day-8}} 00:00:00.000', '001', '支票', 130.00, 130.00),
  ('{{day-5}} 00:00:00.000', '001', '现金', 51.60, 51.60)
--;;
-- The print templates "默认报表" of the six archive lists and the eight purchase
-- and sales documents; each placeholder report20 … report35 is the template
-- file report-20.rmf … report-35.rmf stored
-- as its hexadecimal text. The stock documents start without one.
INSERT INTO REPORT (id, rplx, rpname, rpdata) VALUES
  (20, '仓库档案表', '默认报表', {{report20}}),
  (21, '客户档案表', '默认报表', {{report21}}),
  (22, '供货商档案表', '默认报表', {{report22}}),
  (23, '人员档案表', '默认报表', {{report23}}),
  (24, '货品档案表', '默认报表', {{report24}}),
  (25, '会员档案表', '默认报表', {{report25}}),
  (26, '销售订单', '默认报表', {{report26}}),
  (27, '采购订单', '默认报表', {{report27}}),
  (28, '销售出货单', '默认报表', {{report28}}),
  (30, '采购收货单', '默认报表', {{report30}}),
  (32, '销售退货单', '默认报表', {{report32}}),
  (33, '采购退货单', '默认报表', {{report33}}),
  (34, '销售收款单', '默认报表', {{report34}}),
  (35, '采购付款单', '默认报表', {{report35}})
