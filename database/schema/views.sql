-- Views of an account set: one portable file for SQLite and PostgreSQL.
--
-- How this file is written:
-- * Each chunk between separator lines is exactly one statement.
-- * Every view declares its column list explicitly and in lower case, so both
--   engines expose identical column names (PostgreSQL folds unquoted names,
--   SQLite would otherwise keep the spelling of the table declaration).
-- * Sums and products are rounded to the scale of the exact result: a sum to
--   the scale of the summed column, a product to the sum of its factors'
--   scales (document amounts 2, money 4, quantities as declared). SQLite
--   computes in binary floating point; rounding to the exact scale gives the
--   same figures PostgreSQL computes in numeric, with no half-way cases.
-- * The views whose readers rely on their order carry an ORDER BY; readers
--   that need an order of their own add it themselves.
-- * Inner joins drop rows without a partner on purpose: the summaries and
--   lists only show documents whose partner, salesman or warehouse exists.
-- * Views are created after the views they read.

-- Document lists: find windows, source pickers, payment document pickers.

CREATE VIEW CGDDCX_V
    (code, kdrq, kdr, ghs, ghsname, jhrq, jhdz, zje, ywy, bz, zt, zzzx)
AS
SELECT h.code, h.kdrq, h.kdr, h.ghs, g.name, h.jhrq, h.jhdz, h.zje, h.ywy,
       h.bz, h.zt, h.zzzx
FROM CGDD001 h
LEFT JOIN GHSDA g ON g.code = h.ghs
--;;
CREATE VIEW XSDDCX_V
    (code, kdrq, kdr, kh, khname, jhrq, jhdz, zje, ywy, bz, zt, zzzx)
AS
SELECT h.code, h.kdrq, h.kdr, h.kh, k.name, h.jhrq, h.jhdz, h.zje, h.ywy,
       h.bz, h.zt, h.zzzx
FROM XSDD001 h
LEFT JOIN KHDA k ON k.code = h.kh
--;;
CREATE VIEW CGSHCX_V
    (code, kdrq, kdr, fplx, ghs, ghsname, ck, ckname, zje, yfje, ywy, ywyname,
     zt, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.ghs, g.name, h.ck, c.name, h.zje,
       h.yfje, h.ywy, r.name, h.zt, h.bz
FROM CGSH001 h
LEFT JOIN RYDA r ON r.code = h.ywy
LEFT JOIN CKDA c ON c.code = h.ck
LEFT JOIN GHSDA g ON g.code = h.ghs
--;;
CREATE VIEW CGTHCX_V
    (code, kdrq, kdr, fplx, ghs, ghsname, ck, ckname, zje, yfje, ywy, ywyname,
     zt, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.ghs, g.name, h.ck, c.name, h.zje,
       h.yfje, h.ywy, r.name, h.zt, h.bz
FROM CGTH001 h
LEFT JOIN RYDA r ON r.code = h.ywy
LEFT JOIN CKDA c ON c.code = h.ck
LEFT JOIN GHSDA g ON g.code = h.ghs
--;;
CREATE VIEW XSCHCX_V
    (code, kdrq, kdr, fplx, kh, khname, ck, ckname, zje, yfje, ywy, ywyname,
     zt, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.KH, k.name, h.ck, c.name, h.zje,
       h.yfje, h.ywy, r.name, h.zt, h.bz
FROM XSCH001 h
LEFT JOIN RYDA r ON r.code = h.ywy
LEFT JOIN CKDA c ON c.code = h.ck
LEFT JOIN KHDA k ON k.code = h.KH
--;;
CREATE VIEW XSTHCX_V
    (code, kdrq, kdr, fplx, kh, khname, ck, ckname, zje, yfje, ywy, ywyname,
     zt, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.KH, k.name, h.ck, c.name, h.zje,
       h.yfje, h.ywy, r.name, h.zt, h.bz
FROM XSTH001 h
LEFT JOIN RYDA r ON r.code = h.ywy
LEFT JOIN CKDA c ON c.code = h.ck
LEFT JOIN KHDA k ON k.code = h.KH
--;;
CREATE VIEW CGFKCX_V
    (code, ghscode, ghsname, fkfs, fkje, rycode, ryname, kdrq, czyid, czyname,
     yfk, bz, zt)
AS
SELECT h.code, g.code, g.name, h.fkfs, h.fkje, r.code, r.name, h.kdrq,
       o.czyid, o.czyname, h.yfk, h.bz, h.zt
FROM CGFK001 h
JOIN GHSDA g ON g.code = h.ghs
JOIN RYDA r ON r.code = h.ywy
JOIN CZYDA o ON o.czyid = h.kdr
--;;
CREATE VIEW XSSKCX_V
    (code, khcode, khname, fkfs, fkje, rycode, ryname, kdrq, czyid, czyname,
     ysk, bz, zt)
AS
SELECT h.code, k.code, k.name, h.fkfs, h.fkje, r.code, r.name, h.kdrq,
       o.czyid, o.czyname, h.ysk, h.bz, h.zt
FROM XSSK001 h
JOIN KHDA k ON k.code = h.kh
JOIN RYDA r ON r.code = h.ywy
JOIN CZYDA o ON o.czyid = h.kdr
--;;
CREATE VIEW CKDDCX_V
    (code, kdrq, dkr, name, dcck, dcckname, drck, drckname, ywy, bz, zt)
AS
SELECT h.code, h.kdrq, h.dkr, r.name, h.dcck, co.name, h.drck, ci.name,
       h.ywy, h.bz, h.zt
FROM CKDD001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA co ON co.code = h.dcck
JOIN CKDA ci ON ci.code = h.drck
--;;
CREATE VIEW CKLLCX_V
    (code, kdrq, ck, ckname, dkr, ywy, ywyname, bz, expr2, zt)
AS
SELECT h.code, h.kdrq, h.ck, c.name, h.dkr, h.ywy, r.name, h.bz, c.code,
       h.zt
FROM CKLL001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
CREATE VIEW CKTLCX_V
    (code, kdrq, dkr, ck, ckname, ywy, ywyname, bz, zt)
AS
SELECT h.code, h.kdrq, h.dkr, h.ck, c.name, h.ywy, r.name, h.bz, h.zt
FROM CKTL001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
CREATE VIEW SPRKCX_V
    (code, kdrq, dkr, ck, ckname, ywy, ywyname, bz, zt)
AS
SELECT h.code, h.kdrq, h.dkr, h.ck, c.name, h.ywy, r.name, h.bz, h.zt
FROM SPRK001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
CREATE VIEW SPZZCX_V
    (code, kdrq, ck, ckname, dkr, ywy, ywyname, bz, expr2, zt)
AS
SELECT h.code, h.kdrq, h.ck, c.name, h.dkr, h.ywy, r.name, h.bz, c.code,
       h.zt
FROM SPZZ001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
CREATE VIEW SPCXCX_V
    (code, kdrq, ck, ckname, dkr, ywy, ywyname, bz, expr2, zt)
AS
SELECT h.code, h.kdrq, h.ck, c.name, h.dkr, h.ywy, r.name, h.bz, c.code,
       h.zt
FROM SPCX001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
CREATE VIEW SYDCX_V
    (code, kdrq, dkr, ck, ckname, ywy, ywyname, lx, bz, zt)
AS
SELECT h.code, h.kdrq, h.dkr, h.ck, c.name, h.ywy, r.name, h.lx, h.bz, h.zt
FROM SYD001 h
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
--;;
-- Count documents have no salesman: the staff join keeps them.
CREATE VIEW SPSJCX_V
    (code, kdrq, dkr, ck, ckname, ywy, ywyname, bz, zt)
AS
SELECT h.code, h.kdrq, h.dkr, h.ck, c.name, h.ywy, r.name, h.bz, h.zt
FROM SPSJ001 h
JOIN CKDA c ON c.code = h.ck
LEFT JOIN RYDA r ON r.code = h.ywy
--;;
-- Open orders: not stopped and still being executed.

CREATE VIEW CGDDZZQK_V
    (code, kdrq, kdr, ghs, ghsname, jhrq, jhdz, zje, ywy, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.ghs, g.name, h.jhrq, h.jhdz, h.zje, h.ywy,
       h.bz
FROM CGDD001 h
JOIN GHSDA g ON g.code = h.ghs
WHERE h.zzzx = 0 AND h.zt = '正在执行'
--;;
CREATE VIEW XSDDZZQK_V
    (code, kdrq, kdr, kh, khname, jhrq, jhdz, zje, ywy, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.kh, k.name, h.jhrq, h.jhdz, h.zje, h.ywy,
       h.bz
FROM XSDD001 h
JOIN KHDA k ON k.code = h.kh
WHERE h.zzzx = 0 AND h.zt = '正在执行'
--;;
-- Posted purchases and sales.

CREATE VIEW CGSHHZ_V
    (code, kdrq, kdr, fplx, ghs, ghsname, ck, ckname, zje, ywy, ywyname, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.ghs, g.name, h.ck, c.name, h.zje,
       h.ywy, r.name, h.bz
FROM CGSH001 h
JOIN GHSDA g ON g.code = h.ghs
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
WHERE h.zt = '审核入账'
--;;
CREATE VIEW XSCHHZ_V
    (code, kdrq, kdr, fplx, kh, khname, ck, ckname, zje, ywy, ywyname, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.KH, k.name, h.ck, c.name, h.zje,
       h.ywy, r.name, h.bz
FROM XSCH001 h
JOIN KHDA k ON k.code = h.KH
JOIN RYDA r ON r.code = h.ywy
JOIN CKDA c ON c.code = h.ck
WHERE h.zt = '审核入账'
--;;
CREATE VIEW GHSGHCX_V
    (kdrq, ghscode, ghaname, spcode, spname, sl, dj, sui, je)
AS
SELECT h.kdrq, h.ghs, g.name, l.spcode, l.spname, ROUND(SUM(l.sl), 2), l.dj,
       l.sui, ROUND(SUM(l.je), 2)
FROM GHSDA g
JOIN CGSH001 h ON h.ghs = g.code
JOIN CGSH002 l ON l.code = h.code
WHERE h.zt = '审核入账'
GROUP BY h.kdrq, h.ghs, g.name, l.spcode, l.spname, l.dj, l.sui
--;;
CREATE VIEW KHXSHZ_V
    (kdrq, khcode, khname, spcode, spname, sl, dj, sui, je)
AS
SELECT h.kdrq, h.KH, k.name, l.spcode, l.spname, ROUND(SUM(l.sl), 2), l.dj,
       l.sui, ROUND(SUM(l.je), 2)
FROM KHDA k
JOIN XSCH001 h ON h.KH = k.code
JOIN XSCH002 l ON l.code = h.code
WHERE h.zt = '审核入账'
GROUP BY h.kdrq, h.KH, k.name, l.spcode, l.spname, l.dj, l.sui
--;;
-- Posted, not fully paid. The open amount is compared at the amount scale so
-- that binary rounding on SQLite cannot keep a settled document listed.
CREATE VIEW CGYFK_V
    (code, kdrq, kdr, fplx, ghs, ghsname, ck, zje, yfje, ce, ywy, ywyname, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.ghs, g.name, h.ck, h.zje, h.yfje,
       ROUND(h.zje - h.yfje, 2), h.ywy, r.name, h.bz
FROM CGSH001 h
JOIN RYDA r ON r.code = h.ywy
JOIN GHSDA g ON g.code = h.ghs
WHERE h.zt = '审核入账' AND ROUND(h.zje - h.yfje, 2) > 0
--;;
CREATE VIEW XSYSK_V
    (code, kdrq, kdr, fplx, kh, khname, ck, zje, yfje, ce, ywy, ywyname, bz)
AS
SELECT h.code, h.kdrq, h.kdr, h.fplx, h.KH, k.name, h.ck, h.zje, h.yfje,
       ROUND(h.zje - h.yfje, 2), h.ywy, r.name, h.bz
FROM XSCH001 h
JOIN RYDA r ON r.code = h.ywy
JOIN KHDA k ON k.code = h.KH
WHERE h.zt = '审核入账' AND ROUND(h.zje - h.yfje, 2) > 0
--;;
-- Purchase and sales lines of every document, posted or not.
-- Grouped by the goods' key rather than by its category, barcode, supplier and
-- note: the same groups (each goods record is one row), a narrower sort, and
-- the order by date and goods is the grouping's own order, so no second sort.

CREATE VIEW CGSHMX_V
    (kdrq, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, lb, barcode,
     mainghs, bz)
AS
SELECT h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, ROUND(SUM(l.js), 2),
       ROUND(SUM(l.ss), 2), ROUND(SUM(l.sl), 2), l.dj, l.sui,
       ROUND(SUM(l.je), 2), p.lb, p.barcode, p.mainghs, p.bz
FROM CGSH002 l
JOIN CGSH001 h ON h.code = l.code
JOIN SPDA p ON p.code = l.spcode
GROUP BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.code
ORDER BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.code
--;;
CREATE VIEW XSCHMX_V
    (kdrq, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, lb, barcode,
     mainghs, bz)
AS
SELECT h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, ROUND(SUM(l.js), 2),
       ROUND(SUM(l.ss), 2), ROUND(SUM(l.sl), 2), l.dj, l.sui,
       ROUND(SUM(l.je), 2), p.lb, p.barcode, p.mainghs, p.bz
FROM XSCH002 l
JOIN XSCH001 h ON h.code = l.code
JOIN SPDA p ON p.code = l.spcode
GROUP BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.code
ORDER BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.code
--;;
-- The purchase and sales lines one by one with their goods' category, before
-- grouping: the category queries group them themselves, so the category
-- subtree (a condition with a subquery, which neither engine moves into a
-- grouped view) picks the lines before they are summed.
CREATE VIEW LBJHMX_V
    (kdrq, lb, sl, je)
AS
SELECT h.kdrq, p.lb, l.sl, l.je
FROM CGSH001 h
JOIN CGSH002 l ON l.code = h.code
JOIN SPDA p ON p.code = l.spcode
--;;
CREATE VIEW khlbxsmx_V
    (kdrq, lb, sl, je, khcode, khanme)
AS
SELECT h.kdrq, p.lb, l.sl, l.je, h.KH, k.name
FROM XSCH001 h
JOIN XSCH002 l ON l.code = h.code
JOIN SPDA p ON p.code = l.spcode
JOIN KHDA k ON k.code = h.KH
--;;
-- The same lines summed by day and category (and customer): both engines
-- merge the lines' view into the grouping, so the joins are written once.
CREATE VIEW LBJHCX_V
    (kdrq, lb, sl, je)
AS
SELECT kdrq, lb, ROUND(SUM(sl), 2), ROUND(SUM(je), 2)
FROM LBJHMX_V
GROUP BY kdrq, lb
--;;
CREATE VIEW khlbxs_V
    (kdrq, lb, sl, je, khcode, khanme)
AS
SELECT kdrq, lb, ROUND(SUM(sl), 2), ROUND(SUM(je), 2), khcode, khanme
FROM khlbxsmx_V
GROUP BY kdrq, lb, khcode, khanme
--;;
-- Stock: only goods and warehouses that exist.

CREATE VIEW SPKCDA_V
    (ckcode, ckname, spcode, spname, lb, jldw, bzgg, barcode, kcsl, kcsx, kcxx,
     kkdl, jqj, zhsp, jhj, mainghs, suilu, wsjj, lsj, hyj, pfj, cxj, cxbz,
     sybz, czsp, czspbm, bz)
AS
SELECT c.code, c.name, p.code, p.name, p.lb, p.jldw, p.bzgg, p.barcode,
       k.kcsl, p.kcsx, p.kcxx, k.kkdl, p.jqj, p.zhsp, p.jhj, p.mainghs,
       p.suilu, p.wsjj, p.lsj, p.hyj, p.pfj, p.cxj, p.cxbz, p.sybz, p.czsp,
       p.czspbm, p.bz
FROM SPDA p
JOIN SPKCDA k ON k.spcode = p.code
JOIN CKDA c ON c.code = k.ckcode
WHERE p.sybz = 1
--;;
-- The rows of SPKCDA_V without the warehouse's name, for its row count,
-- sums and groups: a stock row naming a warehouse has it (foreign key), so
-- leaving CKDA out keeps every row, and the join of two million rows to it.
CREATE VIEW SPKCDA_V_SUMS
    (ckcode, spcode, spname, lb, jldw, bzgg, barcode, kcsl, kcsx, kcxx,
     kkdl, jqj, zhsp, jhj, mainghs, suilu, wsjj, lsj, hyj, pfj, cxj, cxbz,
     sybz, czsp, czspbm, bz)
AS
SELECT k.ckcode, p.code, p.name, p.lb, p.jldw, p.bzgg, p.barcode,
       k.kcsl, p.kcsx, p.kcxx, k.kkdl, p.jqj, p.zhsp, p.jhj, p.mainghs,
       p.suilu, p.wsjj, p.lsj, p.hyj, p.pfj, p.cxj, p.cxbz, p.sybz, p.czsp,
       p.czspbm, p.bz
FROM SPDA p
JOIN SPKCDA k ON k.spcode = p.code
WHERE p.sybz = 1 AND k.ckcode IS NOT NULL
--;;
CREATE VIEW KCJE_V
    (ckcode, ckname, spcode, spname, lb, jldw, bzgg, barcode, kcsl, jhj,
     hsjjje, wsjj, wsjjje, lsj, lsje)
AS
SELECT v.ckcode, v.ckname, v.spcode, v.spname, v.lb, v.jldw, v.bzgg,
       v.barcode, v.kcsl, v.jhj, ROUND(v.kcsl * v.jhj, 4), v.wsjj,
       ROUND(v.kcsl * v.wsjj, 4), v.lsj, ROUND(v.kcsl * v.lsj, 4)
FROM SPKCDA_V v
--;;
-- KCJE_V's rows for its count and sums (see SPKCDA_V_SUMS).
CREATE VIEW KCJE_V_SUMS
    (ckcode, spcode, spname, lb, jldw, bzgg, barcode, kcsl, jhj,
     hsjjje, wsjj, wsjjje, lsj, lsje)
AS
SELECT v.ckcode, v.spcode, v.spname, v.lb, v.jldw, v.bzgg,
       v.barcode, v.kcsl, v.jhj, ROUND(v.kcsl * v.jhj, 4), v.wsjj,
       ROUND(v.kcsl * v.wsjj, 4), v.lsj, ROUND(v.kcsl * v.lsj, 4)
FROM SPKCDA_V_SUMS v
--;;
CREATE VIEW KCYJ_V
    (ckcode, ckname, spcode, spname, lb, jldw, bzgg, barcode, kcsl, kcsx, kcxx,
     mainghs, ghsname, bz)
AS
SELECT v.ckcode, v.ckname, v.spcode, v.spname, v.lb, v.jldw, v.bzgg,
       v.barcode, v.kcsl, v.kcsx, v.kcxx, v.mainghs, g.name, v.bz
FROM SPKCDA_V v
JOIN GHSDA g ON g.code = v.mainghs
--;;
-- KCYJ_V's rows for its count and sums, without the supplier's name: goods
-- naming a main supplier have it (foreign key).
CREATE VIEW KCYJ_V_SUMS
    (ckcode, spcode, spname, lb, jldw, bzgg, barcode, kcsl, kcsx, kcxx,
     mainghs, bz)
AS
SELECT v.ckcode, v.spcode, v.spname, v.lb, v.jldw, v.bzgg,
       v.barcode, v.kcsl, v.kcsx, v.kcxx, v.mainghs, v.bz
FROM SPKCDA_V_SUMS v
WHERE v.mainghs IS NOT NULL
--;;
-- One row per stock row with its warehouse and its goods' category (goods
-- not in use too), for queries that pick stock rows by category or warehouse
-- and sum them.
CREATE VIEW LBKCMX_V
    (code, name, lb, kcsl)
AS
SELECT c.code, c.name, p.lb, k.kcsl
FROM SPDA p
JOIN SPKCDA k ON k.spcode = p.code
JOIN CKDA c ON c.code = k.ckcode
--;;
-- The same stock rows summed by warehouse and category.
CREATE VIEW LBKCHZ_V
    (code, name, lb, kcsl)
AS
SELECT code, name, lb, ROUND(SUM(kcsl), 4)
FROM LBKCMX_V
GROUP BY code, name, lb
--;;
-- One row per stock row; the warehouse is not named.
-- The store of each stock row comes last: with the goods code it is the
-- row's key, so a grid reads the rows in blocks by key.
CREATE VIEW GHSKCCX_V
    (ghscode, ghsname, spcode, spname, barcode, kcsl, jhj, hsje, wsjj, wsje, ckcode)
AS
SELECT g.code, g.name, p.code, p.name, p.barcode, k.kcsl, p.jhj,
       ROUND(k.kcsl * p.jhj, 4), p.wsjj, ROUND(k.kcsl * p.wsjj, 4), k.ckcode
FROM GHSDA g
JOIN SPDA p ON p.mainghs = g.code
JOIN SPKCDA k ON k.spcode = p.code
--;;
-- GHSKCCX_V's rows for its count and sums, without the supplier's name:
-- goods naming a main supplier have it (foreign key). The amount of a row
-- without stock (most rows: every goods has one in every store) is the zero
-- (or, without a price, the NULL) that rounding it gives, written without
-- the rounding, which on the embedded engine costs a text conversion a row.
CREATE VIEW GHSKCCX_V_SUMS
    (ghscode, spcode, spname, barcode, kcsl, jhj, hsje, wsjj, wsje, ckcode)
AS
SELECT p.mainghs, p.code, p.name, p.barcode, k.kcsl, p.jhj,
       CASE WHEN k.kcsl = 0 THEN 0 * p.jhj + 0.0 ELSE ROUND(k.kcsl * p.jhj, 4) END, p.wsjj,
       CASE WHEN k.kcsl = 0 THEN 0 * p.wsjj + 0.0 ELSE ROUND(k.kcsl * p.wsjj, 4) END, k.ckcode
FROM SPDA p
JOIN SPKCDA k ON k.spcode = p.code
WHERE p.mainghs IS NOT NULL
--;;
CREATE VIEW CKSP_V
    (ckcode, ckname, spcode, spname)
AS
SELECT c.code, c.name, p.code, p.name
FROM SPDA p
CROSS JOIN CKDA c
ORDER BY c.code
--;;
-- Every warehouse and goods pair, with its stock where a stock row exists.
CREATE VIEW SPKC_V
    (ckcode, ckname, spcode, spname, kcsl)
AS
SELECT a.ckcode, a.ckname, a.spcode, a.spname, k.kcsl
FROM CKSP_V a
LEFT JOIN SPKCDA k ON k.ckcode = a.ckcode AND k.spcode = a.spcode
--;;
-- Till sales, settlement and promotions.

-- mainghs carries the main supplier's name here, ghscode its code.
-- A row per goods, day, price and category id. The till lines are summed per
-- goods, day and price before the goods, category and supplier are joined:
-- the same rows as grouping by all their columns (the goods, its supplier and
-- its category by name are each one row), and a condition on the day reaches
-- the till lines' date index on both engines instead of following the join.
CREATE VIEW sprxshz_v
    (spcode, name, lb, jldw, barcode, dj, sl, xsje, zkje, xsrq, lbid, jhj, bz,
     bzgg, suilu, wsjj, lsj, hyj, mainghs, ghscode)
AS
SELECT s.spcode, p.name, p.lb, p.jldw, p.barcode, s.dj, ROUND(s.sl, 4),
       ROUND(s.je, 4), ROUND(s.zkje, 4), s.xsrq, b.lbid, p.jhj,
       p.bz, p.bzgg, p.suilu, p.wsjj, p.lsj, p.hyj, g.name, g.code
FROM (SELECT spcode, xsrq, dj, SUM(sl) AS sl, SUM(je) AS je,
             SUM(zkje) AS zkje
      FROM spxs_s
      GROUP BY spcode, xsrq, dj) s
JOIN SPDA p ON p.code = s.spcode
JOIN LBDA b ON b.lbname = p.lb
LEFT JOIN GHSDA g ON g.code = p.mainghs
ORDER BY s.spcode
--;;
-- The till lines sprxshz_v sums, one row each with the goods' columns and the
-- main supplier's name (mainghs) and code: for queries that pick lines by
-- date, goods or name and group them their own way. The same goods and
-- lines as sprxshz_v (a category by that name must exist).
CREATE VIEW SPXSMX_V
    (spcode, name, lb, jldw, barcode, dj, sl, je, zkje, xsrq, jhj, mainghs,
     ghscode)
AS
SELECT s.spcode, p.name, p.lb, p.jldw, p.barcode, s.dj, s.sl, s.je, s.zkje,
       s.xsrq, p.jhj, g.name, g.code
FROM spxs_s s
JOIN SPDA p ON p.code = s.spcode
JOIN LBDA b ON b.lbname = p.lb
LEFT JOIN GHSDA g ON g.code = p.mainghs
--;;
CREATE VIEW spxs_s_v
    (xsid, spcode, name, lb, jldw, barcode, dj, sl, je, zkje, xsrq, lbid)
AS
SELECT s.xsid, s.spcode, p.name, p.lb, p.jldw, p.barcode, s.dj, s.sl, s.je,
       s.zkje, s.xsrq, b.lbid
FROM SPDA p
JOIN spxs_s s ON s.spcode = p.code
JOIN LBDA b ON b.lbname = p.lb
--;;
CREATE VIEW LBXSHZ_V
    (xsrq, lb, sl, je, zkje)
AS
SELECT s.xsrq, p.lb, ROUND(SUM(s.sl), 4), ROUND(SUM(s.je), 4),
       ROUND(SUM(s.zkje), 4)
FROM spxs_s s
JOIN SPDA p ON p.code = s.spcode
GROUP BY p.lb, s.xsrq
--;;
-- The till lines of LBXSHZ_V one by one, for the same reason as LBJHMX_V.
CREATE VIEW LBXSMX_V
    (xsrq, lb, sl, je, zkje)
AS
SELECT s.xsrq, p.lb, s.sl, s.je, s.zkje
FROM spxs_s s
JOIN SPDA p ON p.code = s.spcode
--;;
-- Names follow from the supplier's and the goods' keys: grouped by the keys.
CREATE VIEW GHSXSCX_V
    (xsrq, ghscode, ghsname, spcode, spname, dj, sl, je, zkje)
AS
SELECT s.xsrq, g.code, g.name, p.code, p.name, s.dj, ROUND(SUM(s.sl), 4),
       ROUND(SUM(s.je), 4), ROUND(SUM(s.zkje), 4)
FROM GHSDA g
JOIN SPDA p ON p.mainghs = g.code
JOIN spxs_s s ON s.spcode = p.code
GROUP BY s.xsrq, g.code, p.code, s.dj
--;;
-- Sales at the promotion price beside the goods' current retail price.
CREATE VIEW CXSPXSCX_V
    (xsrq, spcode, name, barcode, mainghs, sl, cxj, cxje, yj, yjje)
AS
SELECT s.xsrq, s.spcode, p.name, p.barcode, p.mainghs, ROUND(SUM(s.sl), 4),
       s.dj, ROUND(SUM(s.je), 4), p.lsj, ROUND(SUM(s.sl * p.lsj), 6)
FROM spxs_s s
JOIN SPDA p ON p.code = s.spcode
WHERE s.sfcx = '是'
GROUP BY s.xsrq, s.spcode, p.name, p.barcode, p.mainghs, s.dj, p.lsj
--;;
CREATE VIEW hyxf_v
    (hyid, hyname, xsid, xsrq, code, barcode, name, dj, sl, je, zk, zkje)
AS
SELECT h.code, h.name, s.xsid, m.xsrq, p.code, p.barcode, p.name, s.dj, s.sl,
       s.je, s.zk, s.zkje
FROM spxs_s s
JOIN spxs_m m ON m.xsid = s.xsid
JOIN HYXF x ON x.xsid = m.xsid
JOIN HYDA h ON h.code = x.hyid
JOIN SPDA p ON p.code = s.spcode
--;;
CREATE VIEW syjk_v
    (name, fkje, zt, skyid, code)
AS
SELECT f.name, y.fkje, y.zt, m.skyid, f.code
FROM spxs_m m
JOIN syfk y ON y.xsid = m.xsid
JOIN syfkfs f ON f.code = y.fkfsid
--;;
CREATE VIEW syyjkcx_v
    (jkrq, syy, skyname, fkfs, ysje, ssje, ce)
AS
SELECT j.jkrq, j.syy, c.skyname, j.fkfs, ROUND(SUM(j.ysje), 4),
       ROUND(SUM(j.ssje), 4), ROUND(SUM(j.ssje) - SUM(j.ysje), 4)
FROM syjkb j
JOIN skyda c ON c.skyid = j.syy
GROUP BY j.jkrq, j.syy, c.skyname, j.fkfs
--;;
CREATE VIEW xscx_v
    (spcode, name, jldw, barcode, cxj, rq_s, rq_e, lsj, id, time_s, time_e)
AS
SELECT t.spcode, p.name, p.jldw, p.barcode, t.cxj, t.rq_s, t.rq_e, p.lsj,
       t.id, t.time_s, t.time_e
FROM SPDA p
JOIN xscx_t t ON t.spcode = p.code
ORDER BY t.id
--;;
-- Till lines sold at the price of a promotion document line, within that
-- document's days, whatever its state. The promotion line holds the goods code
-- as a number; it is compared as text, so goods codes that are not numbers
-- simply match nothing instead of failing the query.
CREATE VIEW sprcxcx
    (code, rq_s, rq_e, spcode, spname, dw, sl, y_lsj, yjje, dj, je, ce, xsrq)
AS
SELECT rm.code, rm.rq_s, rm.rq_e, rs.spcode, rs.spname, rs.dw, s.sl,
       rs.y_lsj, ROUND(s.sl * rs.y_lsj, 8), s.dj, s.je,
       ROUND(s.sl * rs.y_lsj - s.sl * s.dj, 8), s.xsrq
FROM spxs_s s
JOIN rcx_s rs ON s.spcode = CAST(rs.spcode AS VARCHAR(11)) AND s.dj = rs.x_lsj
JOIN rcx_m rm ON rm.code = rs.code
JOIN spxs_m m ON m.xsid = s.xsid AND m.xsrq BETWEEN rm.rq_s AND rm.rq_e
--;;
CREATE VIEW sprcxcx_v
    (code, rq_s, rq_e, spcode, spname, dw, sl, y_lsj, yjje, dj, je, ce, xsrq)
AS
SELECT v.code, v.rq_s, v.rq_e, v.spcode, v.spname, v.dw, ROUND(SUM(v.sl), 4),
       v.y_lsj, ROUND(SUM(v.yjje), 8), v.dj, ROUND(SUM(v.je), 4),
       ROUND(SUM(v.ce), 8), v.xsrq
FROM sprcxcx v
GROUP BY v.code, v.rq_s, v.rq_e, v.spcode, v.spname, v.dw, v.y_lsj, v.dj,
         v.xsrq
--;;
-- Stocktake and kits.

-- Counted quantities of approved count documents per warehouse and goods.
-- SQLite applies a filter on a grouped case-insensitive column only after
-- grouping (the whole view is computed), so a caller wanting many goods reads
-- the view once rather than once per goods.
CREATE VIEW PDGX_V
    (ckcode, spcode, kcsl)
AS
SELECT h.ck, l.spcode, ROUND(SUM(l.sl), 2)
FROM SPSJ001 h
JOIN SPSJ002 l ON l.code = h.code
WHERE h.zt = '审核入账'
GROUP BY h.ck, l.spcode
--;;
-- spsl is an empty column for the printed count sheet.
CREATE VIEW pdzcb_v
    (ckcode, ckname, spcode, spname, zcsl, spsl)
AS
SELECT z.ckcode, c.name, z.spcode, p.name, z.sl, CAST('' AS VARCHAR(20))
FROM CKDA c
JOIN PDZCB z ON z.ckcode = c.code
JOIN SPDA p ON p.code = z.spcode
--;;
-- Amounts at the goods' current purchase price.
CREATE VIEW PDYKCX_V
    (ckcode, ckname, spcode, spname, jldw, lb, bzgg, barcode, zcsl, zcje, spsl,
     spje, yksl, ykje, jhj)
AS
SELECT y.ckcode, c.name, y.spcode, p.name, p.jldw, p.lb, p.bzgg, p.barcode,
       y.zcsl, ROUND(y.zcsl * p.jhj, 4), y.spsl, ROUND(y.spsl * p.jhj, 4),
       y.yksl, ROUND(y.yksl * p.jhj, 4), p.jhj
FROM SPDA p
JOIN pdykb y ON y.spcode = p.code
JOIN CKDA c ON c.code = y.ckcode
--;;
-- Kit recipes: code is the kit, spcode and name the component.
CREATE VIEW ZHSPDA_V
    (code, spcode, name, sl, id)
AS
SELECT z.code, z.spcode, p.name, z.sl, z.id
FROM SPDA p
JOIN ZHSPDA z ON z.spcode = p.code
