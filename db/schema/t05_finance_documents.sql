-- Finance documents: what their lists read beyond the tables' own indexes.

-- The expense voucher list sums each voucher's lines: the amounts are read
-- from the index alone.
CREATE INDEX t05a02_djbh_a1 ON t05a02 (djbh, a1);
