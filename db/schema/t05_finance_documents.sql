-- Finance documents: what their lists read beyond the tables' own indexes.

-- A voucher's stored sum of its lines (totals_heads.sql) reads the amounts
-- from the index alone.
CREATE INDEX t05a02_djbh_a1 ON t05a02 (djbh, a1);
