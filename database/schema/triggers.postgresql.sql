-- Posting and total triggers, PostgreSQL dialect.
--
-- Approving a document only sets its zt to '审核入账'; the triggers below move
-- stock, order fulfilment and partner balances. Every trigger is row-level and
-- posts only when zt really changes to the approved state, so a document posts
-- at most once. Where an effect depends on the order of the lines (a sales
-- order line's fulfilment closes the order line by line, and so does a
-- purchase order's when a receipt line is negative; a payment line records
-- what was settled before it; a transfer or kit moves stock in and out line
-- by line) lines are walked one at a time in id order. A document's plain
-- stock moves are one statement: the lines' quantities summed per goods
-- record, which adds up to the same stock whatever the order; so are a
-- receipt's order fills while none of its lines is negative. Assigning to a
-- numeric(p,s) column rounds half away from zero to its scale, so no write
-- needs an explicit round. Codes are citext and are compared as citext only
-- (citext = text would compare case-sensitively).
--
-- Helper: a posting takes the stock rows it moves before it moves any, in one
-- fixed order (warehouse, then goods code), the order a till sale takes its
-- rows in too. Two postings over the same goods then wait for each other
-- instead of deadlocking, whatever the order of their lines. The document's
-- own row is already taken by the update that fires the posting, so a
-- document is always taken before its stock.
CREATE FUNCTION take_stock_rows(p_warehouses citext[], p_goods citext[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM 1 FROM SPKCDA WHERE ckcode = ANY (p_warehouses) AND spcode = ANY (p_goods)
   ORDER BY ckcode, spcode FOR UPDATE;
END
$$
--;;
-- Helper: add qty to the stock of one goods record in one warehouse. A stock
-- row that does not exist is no error: nothing changes.
CREATE FUNCTION post_stock_move(p_ckcode citext, p_spcode citext, p_qty numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE SPKCDA SET kcsl = COALESCE(kcsl, 0) + COALESCE(p_qty, 0)
   WHERE ckcode = p_ckcode AND spcode = p_spcode;
END
$$
--;;
-- Purchase receipt: stock in, order lines received, supplier owed the total.
-- Of the order's lines for the goods, the one with the highest id takes the
-- whole quantity.
--
-- Walked line by line, each received line caps over-received order lines,
-- recomputes its order's total and closes the order once none of its lines
-- is short. While no line of the receipt is negative, received quantities
-- only grow, so these effects do not depend on the walk: adding each order
-- line's whole quantity at once, capping, and then settling each order
-- filled (its total, and closing it when no line is short) leaves the same
-- rows. That is done in one statement per table, with the order lines' own
-- total and closing triggers kept out (tevaro.cgdd002_posting = 'filling').
-- A receipt with a negative line (a correction) is walked line by line: a
-- line filled and then lowered again may have closed its order on the way.
CREATE FUNCTION cgshsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  ordered boolean;
  negative boolean;
  filled citext[];
  o citext;
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM CGSH002 WHERE code = NEW.code));
  -- One read of the lines moves the stock and tells how to fill orders.
  WITH lines AS (SELECT spcode, sl, ddcode FROM CGSH002 WHERE code = NEW.code),
       stock AS (UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + v.qty
                   FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM lines GROUP BY spcode) v
                  WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode)
  SELECT COALESCE(bool_or(ddcode IS NOT NULL), false), COALESCE(bool_or(ddcode IS NOT NULL AND sl < 0), false)
    INTO ordered, negative FROM lines;
  IF negative THEN
    FOR l IN SELECT spcode, sl, ddcode FROM CGSH002 WHERE code = NEW.code AND ddcode IS NOT NULL ORDER BY id LOOP
      UPDATE CGDD002 SET shsl = COALESCE(shsl, 0) + COALESCE(l.sl, 0)
       WHERE code = l.ddcode
         AND id = (SELECT max(id) FROM CGDD002 WHERE code = l.ddcode AND spcode = l.spcode);
    END LOOP;
  ELSIF ordered THEN
    PERFORM set_config('tevaro.cgdd002_posting', 'filling', true);
    WITH received AS (
      UPDATE CGDD002 d SET shsl = COALESCE(d.shsl, 0) + v.qty
        FROM (SELECT (SELECT max(o.id) FROM CGDD002 o WHERE o.code = r.ddcode AND o.spcode = r.spcode) AS id,
                     COALESCE(sum(r.sl), 0) AS qty
                FROM CGSH002 r WHERE r.code = NEW.code AND r.ddcode IS NOT NULL GROUP BY 1) v
       WHERE d.id = v.id
      RETURNING d.code)
    SELECT array_agg(DISTINCT code) INTO filled FROM received;
    PERFORM set_config('tevaro.cgdd002_posting', '', true);
    -- Nothing filled (no order line named): no capping, no order touched,
    -- as when the walk updates no order line.
    IF filled IS NOT NULL THEN
      PERFORM cgdd002_cap();
      FOREACH o IN ARRAY filled LOOP
        UPDATE CGDD001 h SET zje = t.total, zt = CASE WHEN t.complete THEN '执行完毕' ELSE h.zt END
          FROM (SELECT round(COALESCE(sum(je), 0), 2) AS total, NOT COALESCE(bool_or(sl > shsl), false) AS complete
                  FROM CGDD002 WHERE code = o) t
         WHERE h.code = o
           AND (h.zje IS DISTINCT FROM t.total OR (t.complete AND h.zt IS DISTINCT FROM '执行完毕'));
      END LOOP;
    END IF;
  END IF;
  UPDATE GHSDA SET ye = COALESCE(ye, 0) + COALESCE(NEW.zje, 0) WHERE code = NEW.ghs;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER CGSHSH AFTER UPDATE OF zt ON CGSH001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION cgshsh_post()
--;;
-- Purchase return: stock out, supplier owed less.
CREATE FUNCTION cgthsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM CGTH002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) - v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM CGTH002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  UPDATE GHSDA SET ye = COALESCE(ye, 0) - COALESCE(NEW.zje, 0) WHERE code = NEW.ghs;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER CGTHSH AFTER UPDATE OF zt ON CGTH001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION cgthsh_post()
--;;
-- Sales shipment: stock out, order lines shipped, customer owes the total.
CREATE FUNCTION xschsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM XSCH002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) - v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM XSCH002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  FOR l IN SELECT spcode, sl, ddcode FROM XSCH002 WHERE code = NEW.code AND ddcode IS NOT NULL ORDER BY id LOOP
    UPDATE XSDD002 SET shsl = COALESCE(shsl, 0) + COALESCE(l.sl, 0)
     WHERE code = l.ddcode
       AND id = (SELECT max(id) FROM XSDD002 WHERE code = l.ddcode AND spcode = l.spcode);
  END LOOP;
  UPDATE KHDA SET ye = COALESCE(ye, 0) + COALESCE(NEW.zje, 0) WHERE code = NEW.KH;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER XSCHSH AFTER UPDATE OF zt ON XSCH001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION xschsh_post()
--;;
-- Sales return: stock back in, customer owes less. The returned document
-- named in ddcode is not touched.
CREATE FUNCTION xsthsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM XSTH002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM XSTH002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  UPDATE KHDA SET ye = COALESCE(ye, 0) - COALESCE(NEW.zje, 0) WHERE code = NEW.KH;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER XSTHSH AFTER UPDATE OF zt ON XSTH001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION xsthsh_post()
--;;
-- Purchase payment: settle the receipts named by the lines, in line order;
-- each line then records what had been settled before it. A line naming no
-- receipt changes nothing, its own yfje included. The supplier's balance
-- moves by the header amount whatever the lines say.
CREATE FUNCTION cgfkshrz_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  paid numeric;
BEGIN
  FOR l IN SELECT id, cgdh, fkje FROM CGFK002 WHERE code = NEW.code ORDER BY id LOOP
    UPDATE CGSH001 SET yfje = COALESCE(yfje, 0) + COALESCE(l.fkje, 0)
     WHERE code = l.cgdh RETURNING yfje INTO paid;
    IF FOUND THEN
      UPDATE CGFK002 SET yfje = paid - COALESCE(l.fkje, 0) WHERE code = NEW.code AND id = l.id;
    END IF;
  END LOOP;
  UPDATE GHSDA SET ye = COALESCE(ye, 0) - COALESCE(NEW.fkje, 0) WHERE code = NEW.ghs;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER cgfkshrz AFTER UPDATE OF zt ON CGFK001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION cgfkshrz_post()
--;;
-- Sales collection: the same for shipments and the customer.
CREATE FUNCTION xsskshrz_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  paid numeric;
BEGIN
  FOR l IN SELECT id, cgdh, fkje FROM XSSK002 WHERE code = NEW.code ORDER BY id LOOP
    UPDATE XSCH001 SET yfje = COALESCE(yfje, 0) + COALESCE(l.fkje, 0)
     WHERE code = l.cgdh RETURNING yfje INTO paid;
    IF FOUND THEN
      UPDATE XSSK002 SET yfje = paid - COALESCE(l.fkje, 0) WHERE code = NEW.code AND id = l.id;
    END IF;
  END LOOP;
  UPDATE KHDA SET ye = COALESCE(ye, 0) - COALESCE(NEW.fkje, 0) WHERE code = NEW.kh;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER xsskshrz AFTER UPDATE OF zt ON XSSK001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION xsskshrz_post()
--;;
-- Warehouse transfer: each line enters drck, then leaves dcck.
CREATE FUNCTION ckddsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.drck, NEW.dcck], ARRAY(SELECT spcode FROM CKDD002 WHERE code = NEW.code));
  FOR l IN SELECT spcode, sl FROM CKDD002 WHERE code = NEW.code ORDER BY id LOOP
    PERFORM post_stock_move(NEW.drck, l.spcode, l.sl);
    PERFORM post_stock_move(NEW.dcck, l.spcode, -l.sl);
  END LOOP;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER CKDDSH AFTER UPDATE OF zt ON CKDD001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION ckddsh_post()
--;;
-- Material requisition: stock out.
CREATE FUNCTION ckllsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM CKLL002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) - v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM CKLL002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER CKLLSH AFTER UPDATE OF zt ON CKLL001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION ckllsh_post()
--;;
-- Material return: stock in.
CREATE FUNCTION cktlsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM CKTL002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM CKTL002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER cktlsh AFTER UPDATE OF zt ON CKTL001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION cktlsh_post()
--;;
-- Direct stock-in: stock in.
CREATE FUNCTION sprksh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM SPRK002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + v.qty
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM SPRK002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER sprksh AFTER UPDATE OF zt ON SPRK001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION sprksh_post()
--;;
-- Kit assembly: each line's kit enters stock, then its recipe's components
-- leave it (recipe quantity times kits, rounded to the scale of stock first,
-- so that dismantling the same kits gives back exactly the stock before),
-- line by line.
CREATE FUNCTION spzzsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  c record;
BEGIN
  -- The kits and their components.
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM SPZZ002 WHERE code = NEW.code
                                               UNION SELECT z.spcode FROM ZHSPDA z
                                                      WHERE z.code IN (SELECT spcode FROM SPZZ002 WHERE code = NEW.code)));
  FOR l IN SELECT spcode, sl FROM SPZZ002 WHERE code = NEW.code ORDER BY id LOOP
    PERFORM post_stock_move(NEW.ck, l.spcode, l.sl);
    FOR c IN SELECT spcode, sl FROM ZHSPDA WHERE code = l.spcode ORDER BY id LOOP
      PERFORM post_stock_move(NEW.ck, c.spcode, -round(c.sl * l.sl, 4));
    END LOOP;
  END LOOP;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER SPZZsh AFTER UPDATE OF zt ON SPZZ001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION spzzsh_post()
--;;
-- Kit dismantling: the reverse of assembly.
CREATE FUNCTION spcxsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  c record;
BEGIN
  -- The kits and their components.
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM SPCX002 WHERE code = NEW.code
                                               UNION SELECT z.spcode FROM ZHSPDA z
                                                      WHERE z.code IN (SELECT spcode FROM SPCX002 WHERE code = NEW.code)));
  FOR l IN SELECT spcode, sl FROM SPCX002 WHERE code = NEW.code ORDER BY id LOOP
    PERFORM post_stock_move(NEW.ck, l.spcode, -l.sl);
    FOR c IN SELECT spcode, sl FROM ZHSPDA WHERE code = l.spcode ORDER BY id LOOP
      PERFORM post_stock_move(NEW.ck, c.spcode, round(c.sl * l.sl, 4));
    END LOOP;
  END LOOP;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER SPCXsh AFTER UPDATE OF zt ON SPCX001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账')
EXECUTE FUNCTION spcxsh_post()
--;;
-- Loss ('报损', stock out) or overflow ('报溢', stock in); any other type
-- posts nothing.
CREATE FUNCTION sydsh_post() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM take_stock_rows(ARRAY[NEW.ck], ARRAY(SELECT spcode FROM SYD002 WHERE code = NEW.code));
  UPDATE SPKCDA s SET kcsl = COALESCE(s.kcsl, 0) + CASE WHEN NEW.lx = '报溢' THEN v.qty ELSE -v.qty END
    FROM (SELECT spcode, COALESCE(sum(sl), 0) AS qty FROM SYD002 WHERE code = NEW.code GROUP BY spcode) v
   WHERE s.ckcode = NEW.ck AND s.spcode = v.spcode;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER SYDsh AFTER UPDATE OF zt ON SYD001 FOR EACH ROW
WHEN (NEW.zt = '审核入账' AND OLD.zt IS DISTINCT FROM '审核入账' AND NEW.lx IN ('报损', '报溢'))
EXECUTE FUNCTION sydsh_post()
--;;
-- Promotion document: copy its lines into rcx_t when it becomes '已审核'.
CREATE FUNCTION rcxsh_copy() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO rcx_t (spcode, cxj, rq_s, rq_e, id)
    SELECT CAST(CAST(spcode AS text) AS citext), x_lsj, NEW.rq_s, NEW.rq_e, id
      FROM rcx_s WHERE code = NEW.code ORDER BY id;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER rcxsh AFTER UPDATE OF zt ON rcx_m FOR EACH ROW
WHEN (NEW.zt = '已审核' AND OLD.zt IS DISTINCT FROM '已审核')
EXECUTE FUNCTION rcxsh_copy()
--;;
-- Header totals: zje is the sum of the document's line amounts (0 without
-- lines), recomputed whenever a line is inserted or changed. An unchanged
-- total is not written again (posting updates every order line it touches).
CREATE FUNCTION upzje_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM CGDD002 WHERE code = NEW.code), 0), 2);
BEGIN
  UPDATE CGDD001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
-- A receipt filling an order sets its total itself, once (see cgshsh_post).
CREATE TRIGGER upzje AFTER INSERT OR UPDATE ON CGDD002 FOR EACH ROW
WHEN (current_setting('tevaro.cgdd002_posting', true) IS DISTINCT FROM 'filling')
EXECUTE FUNCTION upzje_sum()
--;;
CREATE FUNCTION upzjexddd_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM XSDD002 WHERE code = NEW.code), 0), 3);
BEGIN
  UPDATE XSDD001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER upzjexddd AFTER INSERT OR UPDATE ON XSDD002 FOR EACH ROW
EXECUTE FUNCTION upzjexddd_sum()
--;;
CREATE FUNCTION cgshupzje_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM CGSH002 WHERE code = NEW.code), 0), 2);
BEGIN
  UPDATE CGSH001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER cgshupzje AFTER INSERT OR UPDATE ON CGSH002 FOR EACH ROW
EXECUTE FUNCTION cgshupzje_sum()
--;;
CREATE FUNCTION cgthupzje_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM CGTH002 WHERE code = NEW.code), 0), 2);
BEGIN
  UPDATE CGTH001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER CGTHupzje AFTER INSERT OR UPDATE ON CGTH002 FOR EACH ROW
EXECUTE FUNCTION cgthupzje_sum()
--;;
CREATE FUNCTION xschupzje_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM XSCH002 WHERE code = NEW.code), 0), 2);
BEGIN
  UPDATE XSCH001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER XSCHupzje AFTER INSERT OR UPDATE ON XSCH002 FOR EACH ROW
EXECUTE FUNCTION xschupzje_sum()
--;;
CREATE FUNCTION xsthupzje_sum() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  total numeric := round(COALESCE((SELECT sum(je) FROM XSTH002 WHERE code = NEW.code), 0), 2);
BEGIN
  UPDATE XSTH001 SET zje = total WHERE code = NEW.code AND zje IS DISTINCT FROM total;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER XSTHupzje AFTER INSERT OR UPDATE ON XSTH002 FOR EACH ROW
EXECUTE FUNCTION xsthupzje_sum()
--;;
-- Order lines received beyond their ordered quantity: almost always none, so
-- the whole-table capping in cgupzt reads this small index instead of
-- every order line.
CREATE INDEX idx_cgdd002_over_received ON CGDD002 (id) WHERE shsl > sl
--;;
-- Purchase order completion. Any line anywhere received beyond its ordered
-- quantity is capped to it; then the order of the changed line closes once
-- none of its lines is short. The capping update must not fire this trigger
-- again (it would close other orders); a transaction-local setting, tested
-- in the trigger's WHEN clause, keeps it out while the total trigger still
-- fires. The same setting keeps it out while a receipt fills order lines and
-- closes their orders itself.
CREATE FUNCTION cgdd002_cap() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  -- Almost always no line is over-received: then the setting is not touched.
  -- Counted, not asked with EXISTS: the planner takes a third of the lines
  -- for over-received and would walk the table for the first one, while the
  -- count reads the partial index on over-received lines, which is empty.
  IF (SELECT count(*) FROM CGDD002 WHERE shsl > sl) > 0 THEN
    PERFORM set_config('tevaro.cgdd002_posting', 'capping', true);
    UPDATE CGDD002 SET shsl = sl WHERE shsl > sl;
    PERFORM set_config('tevaro.cgdd002_posting', '', true);
  END IF;
END
$$
--;;
CREATE FUNCTION cgupzt_close() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM cgdd002_cap();
  UPDATE CGDD001 SET zt = '执行完毕'
   WHERE code = NEW.code AND zt IS DISTINCT FROM '执行完毕'
     AND NOT EXISTS (SELECT 1 FROM CGDD002 WHERE code = NEW.code AND sl > shsl);
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER cgupzt AFTER UPDATE OF shsl ON CGDD002 FOR EACH ROW
WHEN (COALESCE(current_setting('tevaro.cgdd002_posting', true), '') = '')
EXECUTE FUNCTION cgupzt_close()
--;;
-- Sales order completion, once something of the changed line has shipped:
-- the order closes only when every line's shipped quantity equals its ordered
-- quantity; nothing is capped, so an over-shipped line keeps its order open.
-- Shipped quantities keep their decimals, so a line of less than one unit
-- shipped exactly counts as shipped too.
CREATE FUNCTION xsupzt_close() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE XSDD001 SET zt = '执行完毕'
   WHERE code = NEW.code AND zt IS DISTINCT FROM '执行完毕'
     AND NOT EXISTS (SELECT 1 FROM XSDD002 WHERE code = NEW.code AND sl <> shsl);
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER xsupzt AFTER UPDATE OF shsl ON XSDD002 FOR EACH ROW
WHEN (NEW.shsl > 0)
EXECUTE FUNCTION xsupzt_close()
--;;
-- Zero stock rows of a new warehouse, one per goods record; rows that
-- already exist are kept as they are.
CREATE FUNCTION insckkcda_rows() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl)
    SELECT NEW.code, s.code, 0, 0 FROM SPDA s
     WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE k.ckcode = NEW.code AND k.spcode = s.code)
     ORDER BY s.code
  ON CONFLICT DO NOTHING;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER insckkcda AFTER INSERT ON CKDA FOR EACH ROW
EXECUTE FUNCTION insckkcda_rows()
--;;
-- Zero stock rows of a new goods record, one per warehouse.
CREATE FUNCTION insertkcda_rows() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl)
    SELECT c.code, NEW.code, 0, 0 FROM CKDA c
     WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE k.ckcode = c.code AND k.spcode = NEW.code)
     ORDER BY c.code
  ON CONFLICT DO NOTHING;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER insertkcda AFTER INSERT ON SPDA FOR EACH ROW
EXECUTE FUNCTION insertkcda_rows()
--;;
-- Till sale line: stock leaves the till warehouse (the lowest POSCK code);
-- without a POSCK row no stock changes.
CREATE FUNCTION spxs_t_stock() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE SPKCDA SET kcsl = COALESCE(kcsl, 0) - COALESCE(NEW.sl, 0)
   WHERE ckcode = (SELECT min(code) FROM POSCK) AND spcode = NEW.spcode;
  RETURN NULL;
END
$$
--;;
CREATE TRIGGER spxs_t AFTER INSERT ON spxs_s FOR EACH ROW
EXECUTE FUNCTION spxs_t_stock()
