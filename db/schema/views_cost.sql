-- Stored queries of the monthly cost computation. They follow the tables
-- and the stock views (this file sorts after them) and use plain SQLite
-- only, so any connection can read them.

------------------------------------------------------------------ cost movements
-- One row per document line that changes a product's stock as a whole, the
-- movements the monthly weighted-average cost is computed from:
--
--   djdate    date of the document; stock openings 1900-01-01, before any
--             period, so that they fall in the month "190001"
--   djtypebh  document type (t01a24)
--   spdm      product
--   flag      '0' stock in, '1' stock out
--   sl        signed quantity: positive on '0' rows (negative on a purchase
--             return), negative on '1' rows
--   cgsl      purchased quantity: the quantity of a purchase-like row
--             (negative on a purchase return), 0 on every other row
--   dj        purchase unit price of a purchase-like row, 0 otherwise
--
-- Kinds:
--   001 stock openings (t01a20)                '0', bought at the opening price
--   101 purchase receipts, 103 goods rebates   '0', bought at the line price
--                                              (a goods rebate enters stock
--                                              at its valuation, as its
--                                              rebate income counts it)
--   102 purchase returns                       '0', bought back: quantity and
--                                              amount negative at the line
--                                              price, so the goods leave at
--                                              what they were bought for
--   203 sales returns                          '0', in without a purchase
--   702 overflows                              '0', in without a purchase
--   201, 202 sales                             '1'
--   701 losses, 703 gifts                      '1'
-- Goods that come in without a purchase and goods that go out change the
-- quantity but not the unit cost. Transfers (601, 602) move stock between
-- places of the same book: per product their two rows cancel, so they are
-- not listed. Cash rebates (104) move no stock. A missing quantity or price
-- counts as 0.
--
-- Every arm reaches its heads by date (the heads' djdate index), so a run
-- from a changed month reads only the documents from that month on.
CREATE VIEW CalculateCbJj AS
SELECT '1900-01-01' AS djdate, '001' AS djtypebh, o.spdm AS spdm, '0' AS flag, ifnull(o.a3, 0) AS sl,
       ifnull(o.a3, 0) AS cgsl, ifnull(o.a4, 0) AS dj
FROM t01a20 o
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm, '0',
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END,
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END,
       ifnull(l.a2, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103')
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm,
       CASE WHEN h.djtypebh = '203' THEN '0' ELSE '1' END,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END,
       0, 0
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm,
       CASE WHEN h.djtypebh = '702' THEN '0' ELSE '1' END,
       CASE WHEN h.djtypebh = '702' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END,
       0, 0
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('701', '702', '703');
