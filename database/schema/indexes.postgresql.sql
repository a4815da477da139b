-- Indexes and storage whose best form is the server's own (the embedded
-- engine's are in indexes.sqlite.sql). They change no result.

-- Stock quantities change all day (postings, till sales) and by the million
-- in a stocktake. The server writes a changed row as a new version; when no
-- indexed column changed and the row's page has room for it, the new version
-- stays on that page and no index gets a new entry (each entry of the
-- case-blind codes costs comparisons of lower-cased text). So the quantity
-- is in no index, and the stock rows' pages are kept half full: a stocktake
-- correcting every stock row finds room beside each one. The server's stock
-- sums read the rows by a hash join, not an index.
--
-- The earlier forms, where an account set still has them (an index is kept
-- when the derived objects are made again): goods and warehouse with the
-- quantity, and goods alone.
DROP INDEX IF EXISTS idx_spkcda_goods
--;;
DROP INDEX IF EXISTS idx_spkcda_spcode
--;;
-- Room on every page. Rows already stored are rewritten once, in the order of
-- the stock key (an account set made before this setting: packed pages), the
-- first time this build opens the set.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_class WHERE oid = 'spkcda'::regclass
                 AND 'fillfactor=50' = ANY (COALESCE(reloptions, '{}'))) THEN
    ALTER TABLE SPKCDA SET (fillfactor = 50);
    CLUSTER SPKCDA USING IX_SPKCDA;
  END IF;
END
$$
--;;
-- Stock rows of one goods record in every warehouse (stock lookup by goods,
-- supplier and category stock). The unique key on (ckcode, spcode) serves the
-- lookups by warehouse and by warehouse and goods.
CREATE INDEX idx_spkcda_goods_ck ON SPKCDA (spcode, ckcode)
