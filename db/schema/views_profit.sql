-- Income and expense rows of the profit reports.
--
-- pl_rows holds one row per income or expense amount of one source line,
-- counted as the profit-and-loss statement counts it: the account (bh, its
-- chart code, and kmdm), the date, the document, the customer, product and
-- salesman it belongs to ('' where none) and the amount je, positive as
-- income for accounts under 4 and as expense for accounts under 3. A
-- missing quantity, price, rate or amount counts 0. The Profit_* views are
-- filters of it, so the profit analyses and the statement cannot drift
-- apart.
--
-- Rows carry no GROUP BY: a reader's conditions on djdate, khdm, spdm and
-- zydm are pushed into every arm, and an arm whose account is a literal is
-- skipped by a reader's condition on another account.

------------------------------------------------------------------ account sets
-- Expense accounts whose voucher lines count: the invoicing fee 3002001,
-- the subtrees of the other children of 3002 but the four fixed ones
-- (3002002..3002005), and the subtrees of the children of 3 but 3001..3004.
CREATE VIEW acct_pl_voucher AS
SELECT kmdm, bh FROM t01a08
WHERE bh = '3002001'
   OR (substr(bh, 1, 4) = '3002' AND length(bh) >= 7
       AND substr(bh, 1, 7) NOT IN ('3002001', '3002002', '3002003', '3002004', '3002005'))
   OR (substr(bh, 1, 1) = '3' AND length(bh) >= 4
       AND substr(bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004'));

-- Income accounts whose other-income lines count: the subtrees of the
-- children of 4 but 4001 and 4002 (4003 included).
CREATE VIEW acct_pl_income AS
SELECT kmdm, bh FROM t01a08
WHERE substr(bh, 1, 1) = '4' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('4001', '4002');

------------------------------------------------------------------ the rows
-- The arms whose account is a literal, and the accrued expenses (whose
-- account is the accrual's own).
CREATE VIEW pl_rows_fixed (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- sales income: terminal and distribution sales, returns negative
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '4001' AS bh,
       (SELECT kmdm FROM t01a08 WHERE bh = '4001') AS kmdm,
       ifnull(h.khdm, '') AS khdm, ifnull(l.spdm, '') AS spdm, ifnull(l.zydm, '') AS zydm,
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a1, 0) * ifnull(l.a2, 0) AS je
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- receivable adjustments: a decrease when a1 is set
SELECT a.djdate, a.djbh, a.djtypebh, a.mxguid, '4001', (SELECT kmdm FROM t01a08 WHERE bh = '4001'),
       ifnull(a.khdm, ''), ifnull(a.spdm, ''), ifnull(a.zydm, ''),
       CASE WHEN a.a1 = 1 THEN -ifnull(a.a3, 0) ELSE ifnull(a.a3, 0) END
FROM t03a07 a
UNION ALL
-- cost of sales: net quantity sold times the month's unit cost; no cost
-- row, no row
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3001', (SELECT kmdm FROM t01a08 WHERE bh = '3001'),
       ifnull(h.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a1, 0) * ifnull(c.cb, 0)
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- invoicing fee of goods rebates
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '3002001', (SELECT kmdm FROM t01a08 WHERE bh = '3002001'),
       '', ifnull(h.spdm, ''), ifnull(h.zydm, ''), ifnull(h.a5, 0)
FROM t02a01 h
WHERE h.djtypebh = '103' AND ifnull(h.a5, 0) <> 0
UNION ALL
-- discounts: a purchase's discount lowers the expense
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       '', ifnull(h.spdm, ''), ifnull(h.zydm, ''), -ifnull(h.a11, 0)
FROM t02a01 h
WHERE h.djtypebh = '101' AND ifnull(h.a11, 0) <> 0
UNION ALL
-- discounts: a supplier payment's discount lowers it, dated by the payment
SELECT p.fkdate, p.djbh, '0', p.mxguid, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       '', ifnull(g.spdm, ''), ifnull(p.zydm, ''), -ifnull(p.a1, 0)
FROM t02a03 p LEFT JOIN t02a01 g ON g.djbh = p.djbh
WHERE ifnull(p.a1, 0) <> 0
UNION ALL
-- discounts: a receipt's discount raises it, under the settled item's
-- product and salesman
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       ifnull(r.khdm, ''),
       ifnull((SELECT spdm FROM t03a02 WHERE mxguid = a.xsmxguid),
              ifnull((SELECT spdm FROM t03a07 WHERE mxguid = a.xsmxguid),
                     ifnull((SELECT spdm FROM t01a18 WHERE jldm = a.xsmxguid), ''))),
       ifnull((SELECT zydm FROM t03a02 WHERE mxguid = a.xsmxguid),
              ifnull((SELECT zydm FROM t03a07 WHERE mxguid = a.xsmxguid),
                     ifnull((SELECT zydm FROM t01a18 WHERE jldm = a.xsmxguid), ''))),
       a.a2
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
WHERE a.a2 IS NOT NULL
UNION ALL
-- stock loss (701) and overflow: a loss is an expense, an overflow lowers it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3002003', (SELECT kmdm FROM t01a08 WHERE bh = '3002003'),
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '701' THEN 1.0 ELSE -1.0 END) * ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh <> '703'
UNION ALL
-- gifts
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3002004', (SELECT kmdm FROM t01a08 WHERE bh = '3002004'),
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh = '703'
UNION ALL
-- wages: salary lines dated on the last day of their month, deductions
-- negative, the preset item left out; the tables are read before their
-- lines (CROSS JOIN) so that a reader's date bound, which no index serves
-- here, skips the lines of the tables outside it
SELECT date(h.gzmonth || '-01', '+1 month', '-1 day'), h.djbh, h.djtypebh, w.mxguid, '3002005',
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), '', '', ifnull(w.zydm, ''),
       CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END
FROM t05a24 h CROSS JOIN t05a25 w ON w.djbh = h.djbh
LEFT JOIN t05a23 i ON i.lmguid = w.lmguid
WHERE ifnull(w.lmguid, '') <> 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'
UNION ALL
-- wages: commissions of the months that have a salary table, dated on the
-- month's last day, under the handler who earns them
SELECT date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djbh, c.djtypebh, cl.mxguid, '3002005',
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'),
       ifnull(cl.khdm, ''), ifnull(cl.spdm, ''), ifnull(c.jsrdm, ''), ifnull(cl.a4, 0)
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
JOIN t05a22 cl ON cl.djbh = c.djbh
UNION ALL
-- wages: commission adjustments, a decrease when tzlx is '1'
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, '3002005', (SELECT kmdm FROM t01a08 WHERE bh = '3002005'),
       '', '', ifnull(t.zydm, ''), CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END
FROM t05a28 t
UNION ALL
-- accrued expenses under the accrual's account (a child of 3003)
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm,
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a4, 0)
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- output tax of invoiced sales, returns negative
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       ifnull(h.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a4, 0) * ifnull(l.a5, 0) * ifnull(l.a6, 0)
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203') AND h.a4 = 1
UNION ALL
-- input tax of invoiced purchase lines: a return (102) raises the tax
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       (CASE h.djtypebh WHEN '102' THEN 1.0 ELSE -1.0 END) * ifnull(l.a4, 0) * ifnull(l.a5, 0) * ifnull(l.a8, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103') AND l.a3 = 1
UNION ALL
-- input invoices taken for deduction, at the invoicing unit's rate
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       '', ifnull(l.spdm, ''), ifnull(h.zydm, ''), -ifnull(l.a1, 0) * ifnull(l.a2, 0) * ifnull(u.a10, 0)
FROM t04a01 h JOIN t04a02 l ON l.djbh = h.djbh
LEFT JOIN t01a07 u ON u.kpdwdm = h.kpdwdm
WHERE h.sfzjgp = 1;

-- Rebates: accounts 4002001 to 4002004 only.
CREATE VIEW pl_rows_rebates (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- goods rebates at quantity times price; rebates carry no customer
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, k.kmdm, '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002001' ELSE '4002003' END
WHERE h.djtypebh = '103'
UNION ALL
-- cash rebates at the document's amount, once per line row
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, k.kmdm, '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       ifnull(h.a4, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002002' ELSE '4002004' END
WHERE h.djtypebh = '104';

-- Other income: the accounts of acct_pl_income only (under 4, neither
-- 4001 nor 4002).
CREATE VIEW pl_rows_income (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- other income on the counted income accounts; the partner as customer
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm,
       ifnull(l.dwdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a1, 0)
FROM t05a06 h JOIN t05a07 l ON l.djbh = h.djbh
JOIN acct_pl_income k ON k.kmdm = l.kmdm;

-- Expense vouchers: the accounts of acct_pl_voucher only (under 3,
-- neither 3001, 3003, 3004 nor a fixed child of 3002).
CREATE VIEW pl_rows_vouchers (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- expense vouchers: the allocated parts, under the line's account and
-- salesman
SELECT h.djdate, h.djbh, h.djtypebh, s.mxguid, k.bh, l.kmdm,
       ifnull(s.khdm, ''), ifnull(s.spdm, ''), ifnull(l.zydm, ''), ifnull(s.a1, 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN t05a03 s ON s.zbmxguid = l.mxguid AND s.djbh = l.djbh
JOIN acct_pl_voucher k ON k.kmdm = l.kmdm
UNION ALL
-- expense vouchers: what the allocations leave of a line (the whole line
-- when it has none), without customer or product; nothing when 0 is left
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, '', '', ifnull(l.zydm, ''),
       ifnull(l.a1, 0) - ifnull((SELECT total(s.a1) FROM t05a03 s
                                 WHERE s.zbmxguid = l.mxguid AND s.djbh = l.djbh), 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN acct_pl_voucher k ON k.kmdm = l.kmdm
WHERE ifnull(l.a1, 0) <> (SELECT total(s.a1) FROM t05a03 s WHERE s.zbmxguid = l.mxguid AND s.djbh = l.djbh);

-- Every row. The arms whose account is read from the chart are kept in
-- views of their own, so that a reader of one account (the Profit_* views)
-- leaves out the arms that cannot yield it without running their joins.
CREATE VIEW pl_rows AS
SELECT * FROM pl_rows_fixed
UNION ALL
SELECT * FROM pl_rows_rebates
UNION ALL
SELECT * FROM pl_rows_income
UNION ALL
SELECT * FROM pl_rows_vouchers;

------------------------------------------------------------------ the profit views
-- Each is one account of the profit reports broken down by customer,
-- product and salesman (djdate, khdm, spdm, zydm, je).

-- Sales income (4001): sales, returns and receivable adjustments.
CREATE VIEW Profit_Sales_In AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '4001';

-- Output tax of invoiced terminal sales and returns: distribution sales are
-- taxed on the flow lines their distributors report.
CREATE VIEW Profit_Sales_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '3004' AND djtypebh IN ('201', '203');

-- Rebate income (4002 and below).
CREATE VIEW Profit_Rebate_In AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_rebates)
WHERE bh LIKE '4002%';

-- Other income (4003 and below), the partner as customer.
CREATE VIEW Profit_Other_In AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_income)
WHERE bh LIKE '4003%';

-- Cost of sales (3001).
CREATE VIEW Profit_PurchaseCost_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '3001';

-- Business expenses (3002 and below): every row, by salesman ('' where
-- none); the rows that belong to a customer; the rows with a product.
CREATE VIEW Profit_BusinessCost_Out_ByZy AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%';

CREATE VIEW Profit_BusinessCost_Out_ByKh AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%' AND khdm <> '';

CREATE VIEW Profit_BusinessCost_Out_BySp AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%' AND spdm <> '';

-- Accrued expenses (3003 and below).
CREATE VIEW Profit_Ytfy_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh LIKE '3003%';
