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
-- One row per movement of an employee's salary payable, je signed:
--  - each salary table, per employee: the payable salary it makes (the
--    employee's amounts in it, additions positive and deductions negative,
--    as gzgc counts them), counting from the table's date;
--  - each salary payment, per employee: what it pays, negative, from the
--    payment's date;
--  - each salary opening entry (t01a34): the wages owed when the book was
--    started, dated 1900-01-01 and without a number ('').
-- The sum of je over an employee's rows up to a day is what is still payable
-- on that day. Commissions count only through the salary tables that take
-- them over. The groups name the date, so that a reader's date bound narrows
-- the tables and payments read before they are grouped.
CREATE VIEW yfgzcx AS
SELECT o.zydm, o.a1 AS je, '1900-01-01' AS djdate, '' AS djbh
FROM t01a34 o
UNION ALL
SELECT b.zydm, total(CASE WHEN i.lb = '0' THEN b.a1 ELSE 0 - b.a1 END), h.djdate, h.djbh
FROM t05a24 h
JOIN t05a25 b ON b.djbh = h.djbh
JOIN t05a23 i ON i.lmguid = b.lmguid
GROUP BY h.djdate, h.djbh, b.zydm
UNION ALL
SELECT l.zydm, 0 - total(l.a1), h.djdate, h.djbh
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh
GROUP BY h.djdate, h.djbh, l.zydm;

------------------------------------------------------------------ salary ledger
-- The movements of yfgzcx as the ledger shows them, with the employee's
-- department (t01a06, as it stands now): a salary table's row as an amount
-- made payable (yfje), a payment's as an amount paid (sfje), an opening
-- entry as an opening amount (djname '期初', dated 1900-01-01). qcje is each
-- row's effect on the balance: the opening amount, or yfje less sfje.
-- (djbh, zydm) names each movement once. As in yfgzcx, the groups name the
-- columns the ledger filters on (date, department, employee).
CREATE VIEW WageSearch0518 AS
SELECT '' AS djbh, '1900-01-01' AS djdate, '期初' AS djname, NULL AS yfje, NULL AS sfje,
       o.a1 AS qcje, e.bmdm, o.zydm
FROM t01a34 o
LEFT JOIN t01a06 e ON e.zydm = o.zydm
UNION ALL
SELECT h.djbh, h.djdate, '工资表', total(CASE WHEN i.lb = '0' THEN b.a1 ELSE 0 - b.a1 END), NULL,
       total(CASE WHEN i.lb = '0' THEN b.a1 ELSE 0 - b.a1 END), e.bmdm, b.zydm
FROM t05a24 h
JOIN t05a25 b ON b.djbh = h.djbh
JOIN t05a23 i ON i.lmguid = b.lmguid
LEFT JOIN t01a06 e ON e.zydm = b.zydm
GROUP BY h.djdate, h.djbh, b.zydm, e.bmdm
UNION ALL
SELECT h.djbh, h.djdate, '工资支付单', NULL, total(l.a1), 0 - total(l.a1), e.bmdm, l.zydm
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a06 e ON e.zydm = l.zydm
GROUP BY h.djdate, h.djbh, l.zydm, e.bmdm;
