-- Indexes whose best form is the embedded engine's own (the server's are in
-- indexes.postgresql.sql). One CREATE INDEX per chunk; they change no result.

-- Stock rows of one goods record in every warehouse (stock lookup by goods,
-- supplier and category stock). The unique key on (ckcode, spcode) serves the
-- lookups by warehouse and by warehouse and goods. It holds the warehouse and
-- the quantity too, so the stock windows' counts, sums and groups over
-- millions of stock rows read the index alone, never the rows behind it.
CREATE INDEX idx_spkcda_goods ON SPKCDA (spcode, ckcode, kcsl)
--;;
-- The goods-only index it replaces, where an account set still has it (an
-- index is kept when the derived objects are made again).
DROP INDEX IF EXISTS idx_spkcda_spcode
