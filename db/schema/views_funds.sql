-- Stored queries of the fund report and its detail, the subject ledger, the
-- accrual statistics and the expense detail. All of them are filters of the
-- two row sets the statements share: gl_bs (balance legs and openings) and
-- pl_rows (income and expense amounts), or of the accrual tables. No view
-- groups, so a reader's bound on djdate reaches every arm below it. A view
-- of accounts other than undistributed profit reads gl_bs_legs, gl_bs
-- without that account's arm, which is quicker to prepare.

------------------------------------------------------------------ money in and out
-- Money into (IncreaseCurrency) and out of (ReduceCurrency) the cash, bank
-- and staff-loan accounts and their sub-accounts: one row per leg, plus one
-- opening item per account dated 1900-01-01. je is positive in both views:
-- a leg (or an opening) whose net amount is negative is a row of the other
-- view, and a leg that nets to 0 is in neither.
CREATE VIEW IncreaseCurrency AS
SELECT g.djdate, g.kmdm, g.djbh, g.djtypebh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS djname,
       CASE WHEN g.djtypebh = '' THEN g.qc ELSE g.dr - g.cr END AS je, g.mxguid, g.bh
FROM gl_bs_legs g
WHERE (g.bh LIKE '1001%' OR g.bh LIKE '1002%' OR g.bh LIKE '1005%')
  AND ((g.djtypebh = '' AND g.qc > 0) OR (g.djtypebh <> '' AND g.dr - g.cr > 0));

CREATE VIEW ReduceCurrency AS
SELECT g.djdate, g.kmdm, g.djbh, g.djtypebh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS djname,
       CASE WHEN g.djtypebh = '' THEN -g.qc ELSE g.cr - g.dr END AS je, g.mxguid, g.bh
FROM gl_bs_legs g
WHERE (g.bh LIKE '1001%' OR g.bh LIKE '1002%' OR g.bh LIKE '1005%')
  AND ((g.djtypebh = '' AND g.qc < 0) OR (g.djtypebh <> '' AND g.cr - g.dr > 0));

------------------------------------------------------------------ ledgers
-- The ledger of every account of classes 1, 2 and 5 in its natural
-- direction: addje raises the balance (a debit on an asset, a credit on a
-- liability or equity account), jianshaoje lowers it; qcje is the opening
-- item (dated 1900-01-01). lxmc names the kind of movement.
CREATE VIEW KMCXZDY AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje,
       CASE WHEN substr(g.bh, 1, 1) = '1' THEN g.dr ELSE g.cr END AS addje,
       CASE WHEN substr(g.bh, 1, 1) = '1' THEN g.cr ELSE g.dr END AS jianshaoje
FROM gl_bs g
WHERE substr(g.bh, 1, 1) IN ('1', '2', '5');

-- The special ledgers: the same rows of one subtree each, the account test
-- written on gl_bs's own bh so that it reaches the arms.
CREATE VIEW SSZB AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.cr AS addje, g.dr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '5001%';

CREATE VIEW YJSJ AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.cr AS addje, g.dr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '2002%';

CREATE VIEW GDZC AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.dr AS addje, g.cr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '1006%';

CREATE VIEW ZYJK AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.dr AS addje, g.cr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '1005%';

------------------------------------------------------------------ accruals
-- What is owed under each accrual rule, by expense account, accrual object
-- and handler: one row per rule opening (dated 1900-01-01), accrual line,
-- payment line and side of a balance transfer. qcje is the opening amount
-- on an opening and the net movement (ytje - zfje) on every other row, so
-- the sum of qcje before a day is what is owed on that day. A transfer is a
-- negative accrual on the old rule and a positive one on the new rule, so
-- zfje stays money actually paid and ytje over a period is the accrued
-- expense the profit-and-loss statement counts.
CREATE VIEW EstimateExtract0511 AS
SELECT '1900-01-01' AS djdate, g.kmdm, ifnull(g.ytdx, '') AS ytdx, ifnull(g.jsrdm, '') AS jsrdm,
       ifnull(o.a1, 0) AS qcje, 0.0 AS ytje, 0.0 AS zfje, '' AS djbh, '' AS djtypebh, '期初' AS djname,
       g.gzguid, 'qc-' || o.id AS mxguid
FROM t05a16 o JOIN t05a10 g ON g.gzguid = o.gzguid
UNION ALL
SELECT h.djdate, h.kmdm, ifnull(h.ytdx, ''), ifnull(h.jsrdm, ''), ifnull(l.a4, 0), ifnull(l.a4, 0), 0.0,
       h.djbh, h.djtypebh, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), h.gzguid, l.mxguid
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
UNION ALL
SELECT h.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), -ifnull(l.a1, 0), 0.0, ifnull(l.a1, 0),
       h.djbh, h.djtypebh, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), g.gzguid, l.mxguid
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh JOIN t05a10 g ON g.gzguid = l.gzguid
UNION ALL
SELECT t.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), -ifnull(t.a1, 0), -ifnull(t.a1, 0), 0.0,
       ifnull(t.djbh, ''), t.djtypebh, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh), g.gzguid,
       'old-' || t.id
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.oldgzguid
UNION ALL
SELECT t.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), ifnull(t.a1, 0), ifnull(t.a1, 0), 0.0,
       ifnull(t.djbh, ''), t.djtypebh, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh), g.gzguid,
       'new-' || t.id
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.newgzguid;

------------------------------------------------------------------ expenses
-- Every expense amount of the profit-and-loss statement but the cost of
-- sales (3001) and the taxes (3004), with the statement's sign: the
-- business expenses, the accrued expenses and any other expense account.
-- Purchase and payment discounts and overflows are negative; only the
-- supplier-payment discounts carry the type '0'.
CREATE VIEW GetFytj AS
SELECT djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, bh
FROM pl_rows
WHERE bh LIKE '3%' AND substr(bh, 1, 4) NOT IN ('3001', '3004');
