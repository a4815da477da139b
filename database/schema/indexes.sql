-- Indexes for the reports, lookups and postings of a large account set.
-- Portable: one CREATE INDEX per chunk, unquoted names. They change no result.
-- Keys and unique constraints already index every document number, every
-- master code and the unique names; what follows covers the other paths.

-- Document lines by their document, in line order: posting walks them, the
-- document forms and the report views join them to their header.
CREATE INDEX idx_cgdd002_code ON CGDD002 (code, id)
--;;
CREATE INDEX idx_xsdd002_code ON XSDD002 (code, id)
--;;
-- The order line a receipt line fills: the highest id of the order's lines
-- for the goods, found by posting for every received line.
CREATE INDEX idx_cgdd002_goods ON CGDD002 (code, spcode, id)
--;;
CREATE INDEX idx_cgsh002_code ON CGSH002 (code, id)
--;;
CREATE INDEX idx_cgth002_code ON CGTH002 (code, id)
--;;
CREATE INDEX idx_xsch002_code ON XSCH002 (code, id)
--;;
CREATE INDEX idx_xsth002_code ON XSTH002 (code, id)
--;;
CREATE INDEX idx_cgfk002_code ON CGFK002 (code, id)
--;;
CREATE INDEX idx_xssk002_code ON XSSK002 (code, id)
--;;
CREATE INDEX idx_ckdd002_code ON CKDD002 (code, id)
--;;
CREATE INDEX idx_ckll002_code ON CKLL002 (code, id)
--;;
CREATE INDEX idx_cktl002_code ON CKTL002 (code, id)
--;;
CREATE INDEX idx_sprk002_code ON SPRK002 (code, id)
--;;
CREATE INDEX idx_spzz002_code ON SPZZ002 (code, id)
--;;
CREATE INDEX idx_spcx002_code ON SPCX002 (code, id)
--;;
CREATE INDEX idx_syd002_code ON SYD002 (code, id)
--;;
CREATE INDEX idx_spsj002_code ON SPSJ002 (code, id)
--;;
-- Document headers by date: report periods and the daily numbering.
CREATE INDEX idx_cgdd001_kdrq ON CGDD001 (kdrq)
--;;
CREATE INDEX idx_xsdd001_kdrq ON XSDD001 (kdrq)
--;;
CREATE INDEX idx_cgsh001_kdrq ON CGSH001 (kdrq)
--;;
CREATE INDEX idx_cgth001_kdrq ON CGTH001 (kdrq)
--;;
CREATE INDEX idx_xsch001_kdrq ON XSCH001 (kdrq)
--;;
CREATE INDEX idx_xsth001_kdrq ON XSTH001 (kdrq)
--;;
CREATE INDEX idx_cgfk001_kdrq ON CGFK001 (kdrq)
--;;
CREATE INDEX idx_xssk001_kdrq ON XSSK001 (kdrq)
--;;
CREATE INDEX idx_ckdd001_kdrq ON CKDD001 (kdrq)
--;;
CREATE INDEX idx_ckll001_kdrq ON CKLL001 (kdrq)
--;;
CREATE INDEX idx_cktl001_kdrq ON CKTL001 (kdrq)
--;;
CREATE INDEX idx_sprk001_kdrq ON SPRK001 (kdrq)
--;;
CREATE INDEX idx_spzz001_kdrq ON SPZZ001 (kdrq)
--;;
CREATE INDEX idx_spcx001_kdrq ON SPCX001 (kdrq)
--;;
CREATE INDEX idx_syd001_kdrq ON SYD001 (kdrq)
--;;
CREATE INDEX idx_spsj001_kdrq ON SPSJ001 (kdrq)
--;;
-- Counted quantities of one goods record (stocktake update through PDGX_V).
CREATE INDEX idx_spsj002_spcode ON SPSJ002 (spcode)
--;;
-- The stock rows' index by goods differs between the engines: see
-- indexes.sqlite.sql and indexes.postgresql.sql.
-- Goods by barcode (line entry, pickers), category (category queries), main
-- supplier (supplier queries) and name (name filters).
CREATE INDEX idx_spda_barcode ON SPDA (barcode)
--;;
CREATE INDEX idx_spda_lb ON SPDA (lb)
--;;
CREATE INDEX idx_spda_mainghs ON SPDA (mainghs)
--;;
CREATE INDEX idx_spda_name ON SPDA (name)
--;;
-- Kit recipes by kit (kit postings, recipe window).
CREATE INDEX idx_zhspda_code ON ZHSPDA (code)
--;;
-- Till sales by sale number, day, goods and cashier (retail queries, member
-- purchases, cashier settlement). Sale headers are unique by number already.
CREATE INDEX idx_spxs_m_xsrq ON spxs_m (xsrq)
--;;
CREATE INDEX idx_spxs_m_skyid ON spxs_m (skyid)
--;;
CREATE INDEX idx_spxs_s_xsid ON spxs_s (xsid)
--;;
CREATE INDEX idx_spxs_s_xsrq ON spxs_s (xsrq)
--;;
CREATE INDEX idx_spxs_s_spcode ON spxs_s (spcode)
--;;
CREATE INDEX idx_syfk_xsid ON syfk (xsid)
--;;
CREATE INDEX idx_hyxf_xsid ON HYXF (xsid)
--;;
CREATE INDEX idx_hyxf_hyid ON HYXF (hyid)
