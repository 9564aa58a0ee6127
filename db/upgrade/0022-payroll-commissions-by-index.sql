-- The salary ledger's commission rows read a month's commission lines
-- through the lines' document number index. SQLite planned an index of its
-- own over all commission lines for every read of the view, a month's
-- rebuild of the payroll totals included, which took seconds on a book of a
-- million lines; the lines are now looked up per commission document. The
-- rows are the same.
DROP VIEW WageSearch0518;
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
-- day, under the handler; the lines found through their document number's
-- index (INDEXED BY: without it SQLite builds an index over every
-- commission line for each read, whatever its date bound)
SELECT c.djbh, date(m.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = c.djtypebh), total(ifnull(cl.a4, 0)), NULL,
       total(ifnull(cl.a4, 0)), e.bmdm, ifnull(c.jsrdm, '')
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
JOIN t05a22 cl INDEXED BY t05a22_djbh ON cl.djbh = c.djbh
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
