-- The legs of a purchase or a goods rebate paid with the document are dated
-- by its payment date, coalesce(nullif(sfkdate, ''), djdate). The purchase
-- heads keep an index on that expression, and those two arms of gl_bs_legs
-- no longer offer their type to the planner (+djtypebh), which preferred
-- the index by type and walked every purchase of the book for a reader of
-- one day: a day of the ledger's totals read them in some 70 of its 90 ms.
-- (A sales return's refund, dated the same way, keeps the index by type: the
-- returns are few, and the sheet's readers up to a date would otherwise walk
-- every sale.)
CREATE INDEX t02a01_paid_date ON t02a01 (coalesce(nullif(sfkdate, ''), djdate));
DROP VIEW gl_bs_legs;
CREATE VIEW gl_bs_legs AS
-- openings: every account of classes 1, 2 and 5 but the class roots, its
-- opening a16 on a leaf, 0 on an account with sub-accounts (their sums are
-- kept there by the opening modules and would count twice)
SELECT '1900-01-01' AS djdate, '' AS djbh, '' AS djtypebh, k.kmdm AS mxguid, k.bh, k.kmdm,
       CASE WHEN k.isLeaf = 0 THEN ifnull(k.a16, 0) ELSE 0.0 END AS qc, 0.0 AS dr, 0.0 AS cr
FROM t01a08 k
WHERE k.level >= 1 AND substr(k.bh, 1, 1) IN ('1', '2', '5')
UNION ALL
-- sales raise receivables, returns lower them
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0,
       CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- receivable adjustments: a decrease when a1 is set, as the income reads it
SELECT a.djdate, a.djbh, a.djtypebh, a.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0,
       CASE WHEN a.a1 = 1 THEN 0.0 ELSE ifnull(a.a3, 0) END,
       CASE WHEN a.a1 = 1 THEN ifnull(a.a3, 0) ELSE 0.0 END
FROM t03a07 a
UNION ALL
-- receipts: the money received into the receipt's account
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, k.bh, r.kmdm, 0.0, ifnull(a.a3, 0), 0.0
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
LEFT JOIN t01a08 k ON k.kmdm = r.kmdm
UNION ALL
-- receipts: the receivable settled, money and discount
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0, 0.0,
       ifnull(a.a3, 0) + ifnull(a.a2, 0)
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
UNION ALL
-- refunds paid on sales returns: the customer is owed less, the money goes
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, '1004',
       (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0, h.a6, 0.0
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, k.bh, h.kmdm, 0.0, 0.0, h.a6
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
-- stock: cost of sales leaves it (returns bring it back) at the month's
-- unit cost, as the cost of sales counts it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) * ifnull(c.cb, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) * ifnull(c.cb, 0) ELSE 0.0 END
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- stock: purchases and goods rebates come in, returns to suppliers go out,
-- at their line prices
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh <> '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103')
UNION ALL
-- stock: losses (701) and gifts (703) go out, every other kind comes in,
-- at the valuation price, as the gain-and-loss and gift expenses count it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh IN ('701', '703') THEN 0.0 ELSE ifnull(l.a1, 0) * ifnull(l.a2, 0) END,
       CASE WHEN h.djtypebh IN ('701', '703') THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
UNION ALL
-- payables: purchases owed, returns owed back
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh = '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '101' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102')
UNION ALL
-- payables: a purchase's discount lowers them, a goods rebate's invoicing
-- fee is owed
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh = '101' THEN ifnull(h.a11, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '103' THEN ifnull(h.a5, 0) ELSE 0.0 END
FROM t02a01 h
WHERE (h.djtypebh = '101' AND ifnull(h.a11, 0) <> 0) OR (h.djtypebh = '103' AND ifnull(h.a5, 0) <> 0)
UNION ALL
-- payables: a cash rebate is credited by the supplier, once per line row
-- as its income counts it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       ifnull(h.a4, 0), 0.0
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002002' ELSE '4002004' END
WHERE h.djtypebh = '104'
UNION ALL
-- paid with the document on its payment date: a purchase or a rebate's fee
-- paid lowers payables, a return's refund or a rebate's cash received
-- raises them again
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, '2001',
       (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh IN ('101', '103') THEN h.a5 ELSE 0.0 END,
       CASE WHEN h.djtypebh IN ('102', '104') THEN h.a5 ELSE 0.0 END
FROM t02a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE +h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
UNION ALL
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, k.bh, h.kmdm, 0.0,
       CASE WHEN h.djtypebh IN ('102', '104') THEN h.a5 ELSE 0.0 END,
       CASE WHEN h.djtypebh IN ('101', '103') THEN h.a5 ELSE 0.0 END
FROM t02a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE +h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
UNION ALL
-- supplier payments: payables fall by the amount paid and the discount,
-- the money account by the amount paid
SELECT p.fkdate, p.djbh, '0', p.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       ifnull(p.a2, 0) + ifnull(p.a1, 0), 0.0
FROM t02a03 p
UNION ALL
SELECT p.fkdate, p.djbh, '0', p.mxguid, k.bh, p.kmdm, 0.0, 0.0, ifnull(p.a2, 0)
FROM t02a03 p LEFT JOIN t01a08 k ON k.kmdm = p.kmdm
UNION ALL
-- taxes payable: every tax amount of the statement, a positive one owed,
-- a negative one (input tax) deducted
SELECT t.djdate, t.djbh, t.djtypebh, t.mxguid, '2002', (SELECT kmdm FROM t01a08 WHERE bh = '2002'), 0.0,
       CASE WHEN t.je < 0 THEN -t.je ELSE 0.0 END, CASE WHEN t.je < 0 THEN 0.0 ELSE t.je END
FROM pl_rows t
WHERE t.bh = '3004'
UNION ALL
-- tax payments
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, '2002', (SELECT kmdm FROM t01a08 WHERE bh = '2002'), 0.0,
       ifnull(t.a1, 0), 0.0
FROM t04a15 t
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, k.bh, t.kmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t04a15 t LEFT JOIN t01a08 k ON k.kmdm = t.kmdm
UNION ALL
-- accruals owed on the payable sub-account of the accrual's account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, p.bh, p.kmdm, 0.0, 0.0, ifnull(l.a4, 0)
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
JOIN acct_accrual_payable p ON p.rule_kmdm = h.kmdm
WHERE substr(k.bh, 1, 1) = '3'
UNION ALL
-- accrual payments: the rule's payable falls, the money account pays
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, p.bh, p.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh
JOIN t05a10 g ON g.gzguid = l.gzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- accrual transfers: from the old rule's payable to the new rule's
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-old', p.bh, p.kmdm, 0.0, ifnull(t.a1, 0), 0.0
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.oldgzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-new', p.bh, p.kmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.newgzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
-- wages payable: every wage amount of the statement (salaries,
-- commissions of salary months, adjustments), a negative one lowering it
SELECT w.djdate, w.djbh, w.djtypebh, w.mxguid, '2004', (SELECT kmdm FROM t01a08 WHERE bh = '2004'), 0.0,
       CASE WHEN w.je < 0 THEN -w.je ELSE 0.0 END, CASE WHEN w.je < 0 THEN 0.0 ELSE w.je END
FROM pl_rows w
WHERE w.bh = '3002005'
UNION ALL
-- salary payments
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2004', (SELECT kmdm FROM t01a08 WHERE bh = '2004'), 0.0,
       ifnull(l.a1, 0), 0.0
FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- expense vouchers: the paying account gives every line; a line on a
-- balance account is a debit there
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = l.kmdm
WHERE substr(k.bh, 1, 1) IN ('1', '2', '5')
UNION ALL
-- other income: received into the document's account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a06 h JOIN t05a07 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- fund transfers
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-in', k.bh, t.inkmdm, 0.0, ifnull(t.a1, 0), 0.0
FROM t05a05 t LEFT JOIN t01a08 k ON k.kmdm = t.inkmdm
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-out', k.bh, t.outkmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t05a05 t LEFT JOIN t01a08 k ON k.kmdm = t.outkmdm
UNION ALL
-- accounting vouchers: each line's debit and credit on its own account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, 0.0, ifnull(l.a1, 0), ifnull(l.a2, 0)
FROM t05a08 h JOIN t05a09 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = l.kmdm;
