-- The sales list sums, for every sale of its period, what the receipts
-- allocated to it took in and gave off (t03a05's a3 and a2 by xsdjbh). The
-- index on the sale's number carries both amounts, so that those sums read
-- the index alone instead of one receipt line's row after another.
DROP INDEX t03a05_xsdjbh;
CREATE INDEX t03a05_xsdjbh ON t03a05 (xsdjbh, a2, a3);
