-- Posting and total triggers, SQLite dialect.
--
-- Approving a document only sets its zt to '审核入账'; the triggers below move
-- stock, order fulfilment and partner balances. Every trigger is row-level and
-- posts only when zt really changes to the approved state, so a document posts
-- at most once. Columns are REAL here, so every write is rounded to the scale
-- of the column it lands in (stock 4, order fulfilment 3, money 4).
--
-- SQLite triggers cannot loop, yet some effects depend on walking a
-- document's lines one at a time in id order (an order line's fulfilment
-- closes the order line by line; a payment line records what was settled
-- before it). The posting triggers therefore insert their lines, ordered by
-- id, into the post_* helper views below; each view's INSTEAD OF trigger
-- applies exactly one line. recursive_triggers stays off, which also keeps
-- cgupzt from re-firing on its own capping update.
--
-- Values a trigger takes from NEW are as the writer gave them (the guard
-- triggers round a row only after it is stored), so they are rounded to
-- their column's scale where they are used, as the server's typed columns
-- would have done.
--
-- Helper: add qty to the stock of one goods record in one warehouse. A stock
-- row that does not exist is no error: nothing changes.
CREATE VIEW post_stock_move(ckcode, spcode, qty) AS SELECT NULL, NULL, NULL WHERE 0
--;;
CREATE TRIGGER post_stock_move_apply INSTEAD OF INSERT ON post_stock_move FOR EACH ROW
BEGIN
  UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + COALESCE(NEW.qty, 0), 4)
   WHERE ckcode = NEW.ckcode AND spcode = NEW.spcode;
END
--;;
-- Helper: add a received or shipped quantity to an order. Of the order's
-- lines for the goods, the one with the highest id takes the whole quantity.
-- kind is 'CGDD' (purchase order) or 'XSDD' (sales order).
CREATE VIEW post_order_fill(kind, ddcode, spcode, qty) AS SELECT NULL, NULL, NULL, NULL WHERE 0
--;;
CREATE TRIGGER post_order_fill_cgdd INSTEAD OF INSERT ON post_order_fill FOR EACH ROW
WHEN NEW.kind = 'CGDD'
BEGIN
  UPDATE CGDD002 SET shsl = ROUND(COALESCE(shsl, 0) + COALESCE(NEW.qty, 0), 3)
   WHERE code = NEW.ddcode
     AND id = (SELECT MAX(id) FROM CGDD002 WHERE code = NEW.ddcode AND spcode = NEW.spcode);
END
--;;
CREATE TRIGGER post_order_fill_xsdd INSTEAD OF INSERT ON post_order_fill FOR EACH ROW
WHEN NEW.kind = 'XSDD'
BEGIN
  UPDATE XSDD002 SET shsl = ROUND(COALESCE(shsl, 0) + COALESCE(NEW.qty, 0), 3)
   WHERE code = NEW.ddcode
     AND id = (SELECT MAX(id) FROM XSDD002 WHERE code = NEW.ddcode AND spcode = NEW.spcode);
END
--;;
-- Helper: settle one payment line against the receipt (kind 'CGFK') or the
-- shipment (kind 'XSSK') it names. The document's paid amount grows by the
-- line's amount; the line then records what had been settled before it. A
-- line naming no document changes nothing, its own yfje included.
CREATE VIEW post_payment_line(kind, lineid, cgdh, fkje) AS SELECT NULL, NULL, NULL, NULL WHERE 0
--;;
CREATE TRIGGER post_payment_line_cgfk INSTEAD OF INSERT ON post_payment_line FOR EACH ROW
WHEN NEW.kind = 'CGFK'
BEGIN
  UPDATE CGSH001 SET yfje = ROUND(COALESCE(yfje, 0) + COALESCE(NEW.fkje, 0), 2)
   WHERE code = NEW.cgdh;
  UPDATE CGFK002
     SET yfje = ROUND((SELECT COALESCE(yfje, 0) FROM CGSH001 WHERE code = NEW.cgdh)
                      - COALESCE(NEW.fkje, 0), 2)
   WHERE id = NEW.lineid AND EXISTS (SELECT 1 FROM CGSH001 WHERE code = NEW.cgdh);
END
--;;
CREATE TRIGGER post_payment_line_xssk INSTEAD OF INSERT ON post_payment_line FOR EACH ROW
WHEN NEW.kind = 'XSSK'
BEGIN
  UPDATE XSCH001 SET yfje = ROUND(COALESCE(yfje, 0) + COALESCE(NEW.fkje, 0), 2)
   WHERE code = NEW.cgdh;
  UPDATE XSSK002
     SET yfje = ROUND((SELECT COALESCE(yfje, 0) FROM XSCH001 WHERE code = NEW.cgdh)
                      - COALESCE(NEW.fkje, 0), 2)
   WHERE id = NEW.lineid AND EXISTS (SELECT 1 FROM XSCH001 WHERE code = NEW.cgdh);
END
--;;
-- Purchase receipt: stock in, order lines received, supplier owed the total.
--
-- Walked line by line, each received line caps over-received order lines,
-- recomputes its order's total and closes the order once none of its lines
-- is short. When the receipt fills one order only and none of its lines is
-- negative, received quantities only grow, so the order's total and closing
-- come out the same when done once after the last line: post_filling then
-- names the order, which keeps the order lines' own total and closing
-- triggers out while the lines are filled (capping still runs per line).
-- Otherwise (lines filling several orders, or a negative correction line
-- that may lower a line after it closed its order) the walk does all.
-- Lines that fill no order line are left out of that choice, as they change
-- nothing.
CREATE TABLE post_filling (ddcode TEXT COLLATE NOCASE)
--;;
CREATE TRIGGER CGSHSH AFTER UPDATE OF zt ON CGSH001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, sl FROM CGSH002 WHERE code = NEW.code ORDER BY id;
  INSERT INTO post_filling (ddcode)
    SELECT first FROM (SELECT COUNT(*) AS n, MIN(r.ddcode) AS first, MAX(r.ddcode) AS last, MIN(r.sl) AS least
                         FROM CGSH002 r
                        WHERE r.code = NEW.code AND r.ddcode IS NOT NULL
                          AND EXISTS (SELECT 1 FROM CGDD002 o WHERE o.code = r.ddcode AND o.spcode = r.spcode))
     WHERE n > 0 AND first = last COLLATE NOCASE AND COALESCE(least, 0) >= 0;
  INSERT INTO post_order_fill(kind, ddcode, spcode, qty)
    SELECT 'CGDD', ddcode, spcode, sl FROM CGSH002
     WHERE code = NEW.code AND ddcode IS NOT NULL ORDER BY id;
  UPDATE CGDD001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGDD002 WHERE code = CGDD001.code), 0), 2)
   WHERE code = (SELECT ddcode FROM post_filling)
     AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM CGDD002 WHERE code = CGDD001.code), 0), 2);
  UPDATE CGDD001 SET zt = '执行完毕'
   WHERE code = (SELECT ddcode FROM post_filling) AND zt IS NOT '执行完毕'
     AND NOT EXISTS (SELECT 1 FROM CGDD002 WHERE code = CGDD001.code AND sl > shsl);
  -- With a WHERE clause: emptying the table outright would write its page
  -- even when it is empty, on every receipt.
  DELETE FROM post_filling WHERE ddcode IS NOT NULL;
  UPDATE GHSDA SET ye = ROUND(COALESCE(ye, 0) + ROUND(COALESCE(NEW.zje, 0), 2), 4) WHERE code = NEW.ghs;
END
--;;
-- Purchase return: stock out, supplier owed less.
CREATE TRIGGER CGTHSH AFTER UPDATE OF zt ON CGTH001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, -sl FROM CGTH002 WHERE code = NEW.code ORDER BY id;
  UPDATE GHSDA SET ye = ROUND(COALESCE(ye, 0) - ROUND(COALESCE(NEW.zje, 0), 2), 4) WHERE code = NEW.ghs;
END
--;;
-- Sales shipment: stock out, order lines shipped, customer owes the total.
CREATE TRIGGER XSCHSH AFTER UPDATE OF zt ON XSCH001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, -sl FROM XSCH002 WHERE code = NEW.code ORDER BY id;
  INSERT INTO post_order_fill(kind, ddcode, spcode, qty)
    SELECT 'XSDD', ddcode, spcode, sl FROM XSCH002
     WHERE code = NEW.code AND ddcode IS NOT NULL ORDER BY id;
  UPDATE KHDA SET ye = ROUND(COALESCE(ye, 0) + ROUND(COALESCE(NEW.zje, 0), 2), 4) WHERE code = NEW.KH;
END
--;;
-- Sales return: stock back in, customer owes less. The returned document
-- named in ddcode is not touched.
CREATE TRIGGER XSTHSH AFTER UPDATE OF zt ON XSTH001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, sl FROM XSTH002 WHERE code = NEW.code ORDER BY id;
  UPDATE KHDA SET ye = ROUND(COALESCE(ye, 0) - ROUND(COALESCE(NEW.zje, 0), 2), 4) WHERE code = NEW.KH;
END
--;;
-- Purchase payment: settle the receipts named by the lines, in line order;
-- the supplier's balance moves by the header amount whatever the lines say.
CREATE TRIGGER cgfkshrz AFTER UPDATE OF zt ON CGFK001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_payment_line(kind, lineid, cgdh, fkje)
    SELECT 'CGFK', id, cgdh, fkje FROM CGFK002 WHERE code = NEW.code ORDER BY id;
  UPDATE GHSDA SET ye = ROUND(COALESCE(ye, 0) - ROUND(COALESCE(NEW.fkje, 0), 2), 4) WHERE code = NEW.ghs;
END
--;;
-- Sales collection: the same for shipments and the customer.
CREATE TRIGGER xsskshrz AFTER UPDATE OF zt ON XSSK001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_payment_line(kind, lineid, cgdh, fkje)
    SELECT 'XSSK', id, cgdh, fkje FROM XSSK002 WHERE code = NEW.code ORDER BY id;
  UPDATE KHDA SET ye = ROUND(COALESCE(ye, 0) - ROUND(COALESCE(NEW.fkje, 0), 2), 4) WHERE code = NEW.kh;
END
--;;
-- Warehouse transfer: each line enters drck, then leaves dcck.
CREATE TRIGGER CKDDSH AFTER UPDATE OF zt ON CKDD001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT ck, spcode, qty FROM (
      SELECT NEW.drck AS ck, spcode, sl AS qty, id AS lineid, 0 AS step
        FROM CKDD002 WHERE code = NEW.code
      UNION ALL
      SELECT NEW.dcck, spcode, -sl, id, 1
        FROM CKDD002 WHERE code = NEW.code)
    ORDER BY lineid, step;
END
--;;
-- Material requisition: stock out.
CREATE TRIGGER CKLLSH AFTER UPDATE OF zt ON CKLL001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, -sl FROM CKLL002 WHERE code = NEW.code ORDER BY id;
END
--;;
-- Material return: stock in.
CREATE TRIGGER cktlsh AFTER UPDATE OF zt ON CKTL001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, sl FROM CKTL002 WHERE code = NEW.code ORDER BY id;
END
--;;
-- Direct stock-in: stock in.
CREATE TRIGGER sprksh AFTER UPDATE OF zt ON SPRK001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, sl FROM SPRK002 WHERE code = NEW.code ORDER BY id;
END
--;;
-- Helper: a component's quantity for a kit line, recipe quantity times kits,
-- rounded half away from zero to the scale of stock before it moves stock,
-- so that assembling and then dismantling the same kits gives back exactly
-- the stock before. Multiplying the doubles would round the product's binary
-- error (0.225 x 37 is 8.3249999...); the product is therefore taken in
-- integers at the two columns' scales (recipe 3, kit lines 2, together 5)
-- and rounded to 4 there.
CREATE VIEW post_kit_part(ckcode, spcode, recipe, kits, sign) AS SELECT NULL, NULL, NULL, NULL, NULL WHERE 0
--;;
CREATE TRIGGER post_kit_part_apply INSTEAD OF INSERT ON post_kit_part FOR EACH ROW
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ckcode, NEW.spcode, NEW.sign * ((p + CASE WHEN p < 0 THEN -5 ELSE 5 END) / 10) / 10000.0
      FROM (SELECT CAST(ROUND(NEW.recipe * 1000) AS INTEGER) * CAST(ROUND(NEW.kits * 100) AS INTEGER) AS p);
END
--;;
-- Kit assembly: each line's kit enters stock, then its recipe's components
-- leave it (recipe quantity times kits), line by line.
CREATE TRIGGER SPZZsh AFTER UPDATE OF zt ON SPZZ001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_kit_part(ckcode, spcode, recipe, kits, sign)
    SELECT NEW.ck, spcode, recipe, kits, sign FROM (
      SELECT l.spcode AS spcode, 1 AS recipe, l.sl AS kits, 1 AS sign, l.id AS lineid, 0 AS step
        FROM SPZZ002 l WHERE l.code = NEW.code
      UNION ALL
      SELECT z.spcode, z.sl, l.sl, -1, l.id, z.id
        FROM SPZZ002 l JOIN ZHSPDA z ON z.code = l.spcode WHERE l.code = NEW.code)
    ORDER BY lineid, step;
END
--;;
-- Kit dismantling: the reverse of assembly.
CREATE TRIGGER SPCXsh AFTER UPDATE OF zt ON SPCX001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账'
BEGIN
  INSERT INTO post_kit_part(ckcode, spcode, recipe, kits, sign)
    SELECT NEW.ck, spcode, recipe, kits, sign FROM (
      SELECT l.spcode AS spcode, 1 AS recipe, l.sl AS kits, -1 AS sign, l.id AS lineid, 0 AS step
        FROM SPCX002 l WHERE l.code = NEW.code
      UNION ALL
      SELECT z.spcode, z.sl, l.sl, 1, l.id, z.id
        FROM SPCX002 l JOIN ZHSPDA z ON z.code = l.spcode WHERE l.code = NEW.code)
    ORDER BY lineid, step;
END
--;;
-- Loss ('报损', stock out) or overflow ('报溢', stock in); any other type
-- posts nothing.
CREATE TRIGGER SYDsh AFTER UPDATE OF zt ON SYD001 FOR EACH ROW
WHEN NEW.zt = '审核入账' AND OLD.zt IS NOT '审核入账' AND NEW.lx IN ('报损', '报溢')
BEGIN
  INSERT INTO post_stock_move(ckcode, spcode, qty)
    SELECT NEW.ck, spcode, CASE WHEN NEW.lx = '报溢' THEN sl ELSE -sl END
      FROM SYD002 WHERE code = NEW.code ORDER BY id;
END
--;;
-- Promotion document: copy its lines into rcx_t when it becomes '已审核'.
CREATE TRIGGER rcxsh AFTER UPDATE OF zt ON rcx_m FOR EACH ROW
WHEN NEW.zt = '已审核' AND OLD.zt IS NOT '已审核'
BEGIN
  INSERT INTO rcx_t(spcode, cxj, rq_s, rq_e, id)
    SELECT CAST(spcode AS TEXT), ROUND(x_lsj, 4), NEW.rq_s, NEW.rq_e, id
      FROM rcx_s WHERE code = NEW.code ORDER BY id;
END
--;;
-- Header totals: zje is the sum of the document's line amounts (0 without
-- lines), recomputed whenever a line is inserted or changed. SQLite has no
-- INSERT OR UPDATE trigger, so each total trigger has an _upd twin; that one
-- leaves an unchanged total unwritten (posting updates every order line it
-- fills, and the header would be written once per line).
CREATE TRIGGER upzje AFTER INSERT ON CGDD002 FOR EACH ROW
BEGIN
  UPDATE CGDD001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGDD002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code;
END
--;;
-- While a receipt fills an order (post_filling) the receipt's trigger sets
-- that order's total once; order lines capped meanwhile still count here.
CREATE TRIGGER upzje_upd AFTER UPDATE ON CGDD002 FOR EACH ROW
WHEN NOT EXISTS (SELECT 1 FROM post_filling) OR EXISTS (SELECT 1 FROM post_capping)
BEGIN
  UPDATE CGDD001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGDD002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM CGDD002 WHERE code = NEW.code), 0), 2);
END
--;;
CREATE TRIGGER upzjexddd AFTER INSERT ON XSDD002 FOR EACH ROW
BEGIN
  UPDATE XSDD001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSDD002 WHERE code = NEW.code), 0), 3)
   WHERE code = NEW.code;
END
--;;
CREATE TRIGGER upzjexddd_upd AFTER UPDATE ON XSDD002 FOR EACH ROW
BEGIN
  UPDATE XSDD001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSDD002 WHERE code = NEW.code), 0), 3)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM XSDD002 WHERE code = NEW.code), 0), 3);
END
--;;
CREATE TRIGGER cgshupzje AFTER INSERT ON CGSH002 FOR EACH ROW
BEGIN
  UPDATE CGSH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGSH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code;
END
--;;
CREATE TRIGGER cgshupzje_upd AFTER UPDATE ON CGSH002 FOR EACH ROW
BEGIN
  UPDATE CGSH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGSH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM CGSH002 WHERE code = NEW.code), 0), 2);
END
--;;
CREATE TRIGGER CGTHupzje AFTER INSERT ON CGTH002 FOR EACH ROW
BEGIN
  UPDATE CGTH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGTH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code;
END
--;;
CREATE TRIGGER CGTHupzje_upd AFTER UPDATE ON CGTH002 FOR EACH ROW
BEGIN
  UPDATE CGTH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM CGTH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM CGTH002 WHERE code = NEW.code), 0), 2);
END
--;;
CREATE TRIGGER XSCHupzje AFTER INSERT ON XSCH002 FOR EACH ROW
BEGIN
  UPDATE XSCH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSCH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code;
END
--;;
CREATE TRIGGER XSCHupzje_upd AFTER UPDATE ON XSCH002 FOR EACH ROW
BEGIN
  UPDATE XSCH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSCH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM XSCH002 WHERE code = NEW.code), 0), 2);
END
--;;
CREATE TRIGGER XSTHupzje AFTER INSERT ON XSTH002 FOR EACH ROW
BEGIN
  UPDATE XSTH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSTH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code;
END
--;;
CREATE TRIGGER XSTHupzje_upd AFTER UPDATE ON XSTH002 FOR EACH ROW
BEGIN
  UPDATE XSTH001 SET zje = ROUND(COALESCE((SELECT SUM(je) FROM XSTH002 WHERE code = NEW.code), 0), 2)
   WHERE code = NEW.code AND zje IS NOT ROUND(COALESCE((SELECT SUM(je) FROM XSTH002 WHERE code = NEW.code), 0), 2);
END
--;;
-- Order lines received beyond their ordered quantity: almost always none, so
-- the whole-table capping in cgupzt reads this small index instead of
-- every order line.
CREATE INDEX idx_cgdd002_over_received ON CGDD002 (id) WHERE shsl > sl
--;;
-- Purchase order completion. Any line anywhere received beyond its ordered
-- quantity is capped to it; the order of the changed line closes once none
-- of its lines is short (capping never makes a line short, so the two
-- triggers may run in either order). The capping update must not close
-- other orders: while it runs, post_capping holds a row and cgupzt stays
-- out; the total triggers still see it. Capping has a trigger of its own so
-- that its WHEN clause, not the update, finds that nothing is over-received:
-- an update of the column its partial index is filtered on would collect
-- its rows in a temporary table every time, found or not.
CREATE TABLE post_capping (busy INTEGER NOT NULL)
--;;
-- A connection with recursive triggers on would fire this trigger again for
-- each row its own update caps, and the inner run would clear the flag while
-- the outer update still caps rows of other orders; the flag keeps it out too.
CREATE TRIGGER cgupzt_cap AFTER UPDATE OF shsl ON CGDD002 FOR EACH ROW
WHEN EXISTS (SELECT 1 FROM CGDD002 WHERE shsl > sl) AND NOT EXISTS (SELECT 1 FROM post_capping)
BEGIN
  INSERT INTO post_capping (busy) VALUES (1);
  UPDATE CGDD002 SET shsl = sl WHERE shsl > sl;
  DELETE FROM post_capping;
END
--;;
-- Kept out too while a receipt fills an order and closes it itself.
CREATE TRIGGER cgupzt AFTER UPDATE OF shsl ON CGDD002 FOR EACH ROW
WHEN NOT EXISTS (SELECT 1 FROM post_filling) AND NOT EXISTS (SELECT 1 FROM post_capping)
BEGIN
  UPDATE CGDD001 SET zt = '执行完毕'
   WHERE code = NEW.code AND zt IS NOT '执行完毕'
     AND NOT EXISTS (SELECT 1 FROM CGDD002 WHERE code = NEW.code AND sl > shsl);
END
--;;
-- Sales order completion, once something of the changed line has shipped:
-- the order closes only when every line's shipped quantity equals its ordered
-- quantity; nothing is capped, so an over-shipped line keeps its order open.
-- Shipped quantities keep their decimals, so a line of less than one unit
-- shipped exactly counts as shipped too.
CREATE TRIGGER xsupzt AFTER UPDATE OF shsl ON XSDD002 FOR EACH ROW
WHEN NEW.shsl > 0
BEGIN
  UPDATE XSDD001 SET zt = '执行完毕'
   WHERE code = NEW.code AND zt IS NOT '执行完毕'
     AND NOT EXISTS (SELECT 1 FROM XSDD002 WHERE code = NEW.code AND sl <> shsl);
END
--;;
-- Zero stock rows of a new warehouse, one per goods record; rows that
-- already exist are kept as they are.
CREATE TRIGGER insckkcda AFTER INSERT ON CKDA FOR EACH ROW
BEGIN
  INSERT INTO SPKCDA(ckcode, spcode, kcsl, kkdl)
    SELECT NEW.code, s.code, 0, 0 FROM SPDA s
     WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE k.ckcode = NEW.code AND k.spcode = s.code)
     ORDER BY s.code;
END
--;;
-- Zero stock rows of a new goods record, one per warehouse.
CREATE TRIGGER insertkcda AFTER INSERT ON SPDA FOR EACH ROW
BEGIN
  INSERT INTO SPKCDA(ckcode, spcode, kcsl, kkdl)
    SELECT c.code, NEW.code, 0, 0 FROM CKDA c
     WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE k.ckcode = c.code AND k.spcode = NEW.code)
     ORDER BY c.code;
END
--;;
-- Till sale line: stock leaves the till warehouse (the lowest POSCK code);
-- without a POSCK row no stock changes.
CREATE TRIGGER spxs_t AFTER INSERT ON spxs_s FOR EACH ROW
BEGIN
  UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) - ROUND(COALESCE(NEW.sl, 0), 4), 4)
   WHERE ckcode = (SELECT MIN(code) FROM POSCK) AND spcode = NEW.spcode;
END
