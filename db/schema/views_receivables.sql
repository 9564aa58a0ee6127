-- Stored queries of the receipts. They follow the tables (this file sorts
-- after them) and use plain SQLite only, so any connection can read them.

------------------------------------------------------------------ receipts
-- One row per receipt (t03a04) with what its allocation lines (t03a05)
-- add up to: yh the discounts granted (a2), je the amounts received (a3),
-- as the head keeps them (totals_heads.sql). A receipt without lines reads
-- 0 for both.
--
-- a2 lists the receipt's salesmen ("\"-joined staff codes); a receipt that
-- names none reads NULL, whether it stored NULL or the empty text, so a
-- filter on "no salesman" has one form to test.
--
-- zydm (staff member responsible) and czydm (operator) follow for readers
-- that want them; the receipt list shows the columns up to je.
CREATE VIEW HKGL AS
SELECT a.id, a.djbh, a.djdate, a.khdm, a.kmdm, nullif(a.a2, '') AS a2,
       a.yh, a.je, a.zydm, a.czydm
FROM t03a04 a;

------------------------------------------------------------------ receipt products
-- ReceiptLineProducts: one row per allocation line whose item exists, with
-- the item's product: the item is found by the line's document number and
-- item key among the sales lines (t03a02), the receivable adjustments
-- (t03a07) and the receivable opening entries (t01a18); an item without
-- product gives the empty text. A plain join, so a query asking for the
-- lines of one receipt reads only that receipt's lines.
CREATE VIEW ReceiptLineProducts AS
SELECT l.djbh, l.mxguid,
       CASE WHEN s.id IS NOT NULL THEN ifnull(s.spdm, '')
            WHEN j.id IS NOT NULL THEN ifnull(j.spdm, '')
            ELSE ifnull(q.spdm, '') END AS spdm
FROM t03a05 l
LEFT JOIN t03a02 s ON s.mxguid = l.xsmxguid AND s.djbh = l.xsdjbh
LEFT JOIN t03a07 j ON j.mxguid = l.xsmxguid AND j.djbh = l.xsdjbh
LEFT JOIN t01a18 q ON q.jldm = l.xsmxguid AND q.djbh = l.xsdjbh
WHERE s.id IS NOT NULL OR j.id IS NOT NULL OR q.id IS NOT NULL;

-- HKGLSP: one row per receipt and product it allocates to. A receipt
-- whose lines name no existing item has no row.
CREATE VIEW HKGLSP AS
SELECT DISTINCT djbh, spdm FROM ReceiptLineProducts;
