-- Balance rows of the balance sheet and the monthly profit rows of the
-- profit-and-loss chart.
--
-- gl_bs holds one row per leg of one source line on a balance account
-- (classes 1, 2 and 5) plus one opening row per account: the date, the
-- document, the account (bh, its chart code, and kmdm), the opening amount
-- qc on the account's natural side, the debit dr and the credit cr. Every
-- document posts both of its legs with the same amount and date; the leg
-- on an income or expense account lives in pl_rows and reaches the sheet
-- through undistributed profit (5002). So assets = liabilities + equity at
-- every date as long as each document names existing accounts.
--
-- Rows carry no GROUP BY, so a reader's bound on djdate and its condition
-- on bh reach every arm; an arm whose account is a literal is skipped by a
-- reader's condition on another account. A leg whose account comes from a
-- document column reads its code from the chart: a document that names no
-- existing account gives a NULL bh, and the leg drops out of every view.

------------------------------------------------------------------ helpers
-- The payable sub-account below 2003 of an accrual rule account (its glkm),
-- 2003 itself when the rule account has none. Grouped by the account (whose
-- code is unique) so that a reader materialises it once per statement:
-- flattened into a join, its lookups would run again for every accrual line.
CREATE VIEW acct_accrual_payable AS
SELECT r.kmdm AS rule_kmdm,
       ifnull((SELECT s.bh FROM t01a08 s WHERE s.glkm = r.kmdm AND substr(s.bh, 1, 4) = '2003' ORDER BY s.bh LIMIT 1),
              '2003') AS bh,
       ifnull((SELECT s.kmdm FROM t01a08 s WHERE s.glkm = r.kmdm AND substr(s.bh, 1, 4) = '2003' ORDER BY s.bh LIMIT 1),
              (SELECT kmdm FROM t01a08 WHERE bh = '2003')) AS kmdm
FROM t01a08 r
GROUP BY r.kmdm;

------------------------------------------------------------------ the legs
-- Every leg but undistributed profit's, which sums the income and expense
-- rows (below): the monthly totals take that leg from their own sums of
-- pl_rows instead of reading the rows a second time.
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
WHERE h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
UNION ALL
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, k.bh, h.kmdm, 0.0,
       CASE WHEN h.djtypebh IN ('102', '104') THEN h.a5 ELSE 0.0 END,
       CASE WHEN h.djtypebh IN ('101', '103') THEN h.a5 ELSE 0.0 END
FROM t02a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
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
LEFT JOIN t01a08 k ON k.kmdm = l.kmdm
;

CREATE VIEW gl_bs AS
SELECT * FROM gl_bs_legs
UNION ALL
-- profit: every income amount credits undistributed profit, every expense
-- amount debits it
SELECT p.djdate, p.djbh, p.djtypebh, p.mxguid, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0,
       CASE WHEN substr(p.bh, 1, 1) = '3' THEN p.je ELSE 0.0 END,
       CASE WHEN substr(p.bh, 1, 1) = '4' THEN p.je ELSE 0.0 END
FROM pl_rows p
WHERE substr(p.bh, 1, 1) IN ('3', '4');

------------------------------------------------------------------ the sheet
-- Each view is gl_bs restricted to the accounts of one role: assets grow by
-- their debits, liabilities by their credits; the equity views carry the
-- balance as je.
CREATE VIEW Cash_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1001%';
CREATE VIEW BankStore_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1002%';
CREATE VIEW Depot_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1003%';
CREATE VIEW Yszk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1004%';
CREATE VIEW Zyjk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1005%';
CREATE VIEW Gdzc_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1006%';
-- user-defined asset accounts: class 1 outside the fixed roles
CREATE VIEW CustomerZC_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '1%' AND length(bh) >= 4
  AND substr(bh, 1, 4) NOT IN ('1001', '1002', '1003', '1004', '1005', '1006');

CREATE VIEW Yfzk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2001%';
CREATE VIEW Yjsj_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2002%';
CREATE VIEW Yfytk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2003%';
CREATE VIEW Yfgz_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2004%';
-- user-defined liability accounts: class 2 outside the fixed roles
CREATE VIEW CustomerFZ_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '2%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('2001', '2002', '2003', '2004');

-- paid-in capital: every equity account but the undistributed profit
CREATE VIEW Sszb_Zcfz AS
SELECT djdate, kmdm, qc + cr - dr AS je, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '5%' AND length(bh) >= 4 AND substr(bh, 1, 4) <> '5002';
CREATE VIEW Wfplr_Zcfz AS
SELECT djdate, kmdm, qc + cr - dr AS je, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '5002%';

------------------------------------------------------------------ the chart series
-- One row per income or expense amount with its month as the number
-- yyyymm (an integer: the chart compares it with numbers).
CREATE VIEW ProfitLossIncome0513 AS
SELECT CAST(substr(djdate, 1, 4) || substr(djdate, 6, 2) AS INTEGER) AS months, kmdm, je, djdate
FROM pl_rows WHERE bh LIKE '4%';
CREATE VIEW ProfitLossOutgo0513 AS
SELECT CAST(substr(djdate, 1, 4) || substr(djdate, 6, 2) AS INTEGER) AS months, kmdm, je, djdate
FROM pl_rows WHERE bh LIKE '3%';
