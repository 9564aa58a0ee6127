-- A receipt's open items read, for every item of the customer, what the
-- receipts allocated to it (t03a05's a2 and a3 by xsdjbh and xsmxguid). The
-- index on the sale's number held neither the item's key nor led to it, so
-- each item walked the allocation rows of every line of its document, one
-- row after another: a customer with long documents took a third of a
-- second. The index now carries the item's key after the sale's number,
-- before both amounts, so that each item's sum reads its own entries of the
-- index alone; the sums by sale read it as before.
DROP INDEX t03a05_xsdjbh;
CREATE INDEX t03a05_xsdjbh ON t03a05 (xsdjbh, xsmxguid, a2, a3);
