-- Stored queries of the sales analyses. They follow the tables (this file
-- sorts after them) and use plain SQLite only.

------------------------------------------------------------------ pure-sales rows
-- The goods that reached terminal buyers, one row per line and unsigned:
-- the lines of the business's terminal sales (201) and sales returns (203),
-- and the terminal lines (lx '0') of the flow documents distributors report.
-- Distribution sales (202) and flow lines passed on to another distributor
-- (lx '1') are never pure sales.
--
--   src       'xs' a sales line, 'lx' a flow line
--   djtypebh  the head's type (201, 203; a flow document's own type)
--   djdate    the date a period tests: a sale's date, a flow line's delivery date
--   month     the month the row is costed in ('yyyymm'): the sale's, or the
--             flow document's (not the delivery's)
--   khdm      the customer: the sale's, or the one the distributor delivered to
--   spdm      the product: the line's, or the flow document's
--   zydm      the line's salesman
--   a1, a2    quantity and price as stored (NULL stays NULL)
--   bz        the head's remark, encrypted
--
-- Each reader signs and zero-fills a1 and a2 itself and applies its own
-- returns flag; a condition on djdate, khdm, spdm or zydm reaches both arms.
CREATE VIEW pure_sales_rows AS
SELECT 'xs' AS src, h.djtypebh, h.djbh, l.mxguid, h.djdate, strftime('%Y%m', h.djdate) AS month,
       h.khdm, l.spdm, l.zydm, l.a1, l.a2, h.a7 AS bz
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '203')
UNION ALL
SELECT 'lx' AS src, h.djtypebh, h.djbh, l.mxguid, l.psdate AS djdate, strftime('%Y%m', h.djdate) AS month,
       l.khdm, h.spdm, l.zydm, l.a1, l.a2, h.a1 AS bz
FROM t03a08 h JOIN t03a09 l ON l.djbh = h.djbh
WHERE l.lx = '0';

------------------------------------------------------------------ receivable items
-- The items a receipt line can settle (t03a05.xsmxguid): sales lines,
-- receivable adjustments and receivable opening entries, each with its
-- product and salesman.
CREATE VIEW recv_item AS
SELECT mxguid, spdm, zydm FROM t03a02
UNION ALL
SELECT mxguid, spdm, zydm FROM t03a07
UNION ALL
SELECT jldm AS mxguid, spdm, zydm FROM t01a18;

------------------------------------------------------------------ receipt detail
-- One row per allocation line of a receipt: the receipt's date, number,
-- customer, money account and encrypted remark; the line's discount (hkyh)
-- and amount received (hkje, also as hkzje); the product and salesman of
-- the item the line settles ('' when the item names none or is gone).
-- Amounts are positive, as received. The items are those of recv_item,
-- looked up table by table so that each look-up uses its key's index (a
-- join with the union would read every item of the book). The receipts
-- come first (CROSS JOIN keeps that order) so that a date range bounds the
-- read instead of a walk over every allocation line.
CREATE VIEW getXssK AS
SELECT r.djdate, r.djbh, r.khdm, ifnull(a.a2, 0) AS hkyh, ifnull(a.a3, 0) AS hkje, ifnull(a.a3, 0) AS hkzje,
       r.kmdm, r.a1 AS bz, coalesce(s.spdm, j.spdm, q.spdm, '') AS spdm,
       coalesce(s.zydm, j.zydm, q.zydm, '') AS zydm, a.mxguid
FROM t03a04 r CROSS JOIN t03a05 a ON a.djbh = r.djbh
LEFT JOIN t03a02 s ON s.mxguid = a.xsmxguid
LEFT JOIN t03a07 j ON j.mxguid = a.xsmxguid
LEFT JOIN t01a18 q ON q.jldm = a.xsmxguid;
