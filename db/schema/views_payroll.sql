-- Stored queries of payroll: the amounts of the salary tables with the
-- commissions they take over, what is payable to each employee, and the
-- salary ledger. They follow the tables (this file sorts after them) and use
-- plain SQLite only.

------------------------------------------------------------------ salary amounts
-- One row per amount that belongs to an employee's salary:
--  - every salary table line (t05a25 under its head t05a24, type 1101):
--    wfhje the amount as entered, gzje the amount for an addition and the
--    negated amount for a deduction (any kind but '0'), so that the gzje of
--    an employee's lines of one table add up to the payable salary; the
--    head's date, type, operator, remark and salary month; no strmonth.
--    A line of an item that no longer exists belongs to no column and is
--    left out.
--  - every generated commission document (t05a21, type 1103) as an amount
--    of the commission item for the rule's handler (jsrdm), and every
--    commission adjustment (t05a28, type 1104) for its staff member, kind
--    '0' raising and any other kind lowering the commission (wfhje signed).
--    These carry strmonth, the month of their date as 'yyyyMM', and no
--    gzmonth: they count for the month they fall in, not for a salary table.
-- The parts are joined with UNION ALL: two equal commission documents of one
-- employee in a month are two rows and both count.
CREATE VIEW gzgc AS
SELECT b.zydm, b.djbh, h.djdate, h.djtypebh, h.czydm, b.lmguid,
       b.a1 AS wfhje,
       CASE WHEN i.lb = '0' THEN b.a1 ELSE 0 - b.a1 END AS gzje,
       h.gzmonth, NULL AS strmonth, h.a1 AS bz
FROM t05a25 b
JOIN t05a24 h ON h.djbh = b.djbh
JOIN t05a23 i ON i.lmguid = b.lmguid
UNION ALL
SELECT c.jsrdm, c.djbh, c.djdate, c.djtypebh, NULL, 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215',
       c.a1, c.a1, NULL, strftime('%Y%m', c.djdate), NULL
FROM t05a21 c
UNION ALL
SELECT t.zydm, t.djbh, t.djdate, t.djtypebh, t.czydm, 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215',
       CASE WHEN t.tzlx = '0' THEN t.a1 ELSE 0 - t.a1 END,
       CASE WHEN t.tzlx = '0' THEN t.a1 ELSE 0 - t.a1 END,
       NULL, strftime('%Y%m', t.djdate), t.a2
FROM t05a28 t;

------------------------------------------------------------------ salary payable
-- One row per movement of an employee's salary payable, je signed, made of
-- the same amounts as the wages payable of the balance sheet, so that the
-- employees' balances add up to it:
--  - every wage amount of the profit statement (the rows under 3002005: the
--    salary lines dated on their month's last day, the commissions of the
--    months that have a salary table under their handler, the commission
--    adjustments), from the date the statement counts it. They are all in
--    pl_rows_fixed; reading it rather than the whole of pl_rows spares the
--    expense voucher arms, which never carry that account;
--  - each salary payment line: what it pays, negative, from the payment's
--    date;
--  - each salary opening entry (t01a34) and each commission opening
--    (t05a29, owed to the handler of its rule): what was owed when the book
--    was started, dated 1900-01-01 and without a number ('').
-- The sum of je over an employee's rows up to a day is what is still payable
-- on that day. No arm is grouped, so that a reader's date bound reaches the
-- tables of every arm.
CREATE VIEW yfgzcx AS
SELECT o.zydm, o.a1 AS je, '1900-01-01' AS djdate, '' AS djbh
FROM t01a34 o
UNION ALL
SELECT ifnull(r.jsrdm, ''), o.a1, '1900-01-01', ''
FROM t05a29 o
JOIN t05a19 r ON r.gzguid = o.gzguid
UNION ALL
SELECT w.zydm, w.je, w.djdate, w.djbh
FROM pl_rows_fixed w
WHERE w.bh = '3002005'
UNION ALL
SELECT l.zydm, 0 - ifnull(l.a1, 0), h.djdate, h.djbh
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh;

------------------------------------------------------------------ salary ledger
-- The movements of yfgzcx as the ledger shows them, one row per document
-- and employee, with the employee's department (t01a06, as it stands now):
-- a wage amount as an amount made payable (yfje), a payment's as an amount
-- paid (sfje), each named by its document type (t01a24); an opening entry
-- as an opening amount (djname '期初', dated 1900-01-01). qcje is each
-- row's effect on the balance: the opening amount, or yfje less sfje.
-- The wage amounts are those of the statement's wage rows (pl_rows_fixed
-- under 3002005), restated here on the tables: SQLite does not carry a
-- reader's condition through a grouping into a view below it, and the
-- ledger's date bound must narrow the salary tables and commissions it
-- groups. The groups name the columns the ledger filters on (date,
-- department, employee) for the same reason.
CREATE VIEW WageSearch0518 AS
SELECT '' AS djbh, '1900-01-01' AS djdate, '期初' AS djname, NULL AS yfje, NULL AS sfje,
       o.a1 AS qcje, e.bmdm, o.zydm
FROM t01a34 o
LEFT JOIN t01a06 e ON e.zydm = o.zydm
UNION ALL
SELECT '', '1900-01-01', '期初', NULL, NULL, o.a1, e.bmdm, ifnull(r.jsrdm, '')
FROM t05a29 o
JOIN t05a19 r ON r.gzguid = o.gzguid
LEFT JOIN t01a06 e ON e.zydm = r.jsrdm
UNION ALL
-- salary tables: the lines but the preset commission item, deductions
-- negative, on the last day of the salary month; the tables are read
-- first (CROSS JOIN keeps that order), so that a date bound, which no
-- index can serve, leaves out the lines of the tables outside it
SELECT h.djbh, date(h.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh),
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), NULL,
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), e.bmdm, ifnull(w.zydm, '')
FROM t05a24 h
CROSS JOIN t05a25 w ON w.djbh = h.djbh
LEFT JOIN t05a23 i ON i.lmguid = w.lmguid
LEFT JOIN t01a06 e ON e.zydm = w.zydm
WHERE ifnull(w.lmguid, '') <> 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'
GROUP BY date(h.gzmonth || '-01', '+1 month', '-1 day'), h.djbh, ifnull(w.zydm, ''), e.bmdm, h.djtypebh
UNION ALL
-- commissions of the months that have a salary table, on the month's last
-- day, under the handler
SELECT c.djbh, date(m.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = c.djtypebh), total(ifnull(cl.a4, 0)), NULL,
       total(ifnull(cl.a4, 0)), e.bmdm, ifnull(c.jsrdm, '')
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
JOIN t05a22 cl ON cl.djbh = c.djbh
LEFT JOIN t01a06 e ON e.zydm = c.jsrdm
GROUP BY date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djbh, ifnull(c.jsrdm, ''), e.bmdm, c.djtypebh
UNION ALL
-- commission adjustments, a decrease when tzlx is '1'
SELECT t.djbh, t.djdate, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh),
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, NULL,
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, e.bmdm, ifnull(t.zydm, '')
FROM t05a28 t
LEFT JOIN t01a06 e ON e.zydm = t.zydm
UNION ALL
SELECT h.djbh, h.djdate, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), NULL, total(l.a1),
       0 - total(l.a1), e.bmdm, l.zydm
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a06 e ON e.zydm = l.zydm
GROUP BY h.djdate, h.djbh, l.zydm, e.bmdm, h.djtypebh;
