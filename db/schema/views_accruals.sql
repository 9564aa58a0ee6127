-- Stored queries of the accruals and commissions. They follow the tables
-- (this file sorts after them) and use plain SQLite only.

------------------------------------------------------------------ amounts payable per accrual rule
-- One row per movement of what an accrual rule owes, signed by its effect:
--   the rule's opening (t05a16)                     + a1, counting from the start
--   an accrual document the engine generated (1001) + a1, from its date
--   a line of an accrual payment (1002)             - a1, from the payment's date
--   a balance transfer (1003)                       - a1 on the old rule,
--                                                   + a1 on the new one
-- The sum of je over a rule's rows dated on or before a day is what the rule
-- still owes on that day. djbh names the document a row comes from ('' for
-- an opening), so a reader can leave one document's own rows out.
--
-- The documents come last: the declared types of the view's columns are
-- those of its last part.
CREATE VIEW MayCurrency AS
SELECT o.gzguid, '1900-01-01' AS djdate, o.a1 AS je, '' AS djbh, '' AS djtypebh
FROM t05a16 o
UNION ALL
SELECT t.oldgzguid, t.djdate, 0 - t.a1, t.djbh, '1003'
FROM t05a17 t
UNION ALL
SELECT t.newgzguid, t.djdate, t.a1, t.djbh, '1003'
FROM t05a17 t
UNION ALL
SELECT l.gzguid, h.djdate, 0 - l.a1, h.djbh, '1002'
FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh
UNION ALL
SELECT d.gzguid, d.djdate, d.a1 AS je, d.djbh, d.djtypebh
FROM t05a12 d;

------------------------------------------------------------------ commission entries
-- One row per commission document the engine generated (1103) and per
-- commission adjustment (1104), with the staff member the commission belongs
-- to (the rule's handler, the adjustment's staff member), that member's
-- department ('-1' when there is none) and the amount without sign: lx '0'
-- adds it to the commission, '1' takes it away. An adjustment of kind "1"
-- lowers the commission; a generated document below zero (its sources were
-- returns) lowers it too. The ids of the two tables are kept apart (even for
-- documents, odd for adjustments), so no two rows share one.
--
-- Each kind is a view of its own, so that a list can read each along its
-- table's date index and merge them. The department is looked up only where
-- it is read, so that a count or sum over a period reads no staff row.
CREATE VIEW CommissionAdjustmentRows AS
SELECT t.id * 2 + 1 AS id, t.djbh, t.djtypebh, t.djdate, t.zydm AS jsrdm,
       coalesce(nullif((SELECT z.bmdm FROM t01a06 z WHERE z.zydm = t.zydm), ''), '-1') AS bmdm,
       CASE WHEN t.tzlx = '0' THEN '0' ELSE '1' END AS lx, t.a1
FROM t05a28 t;

CREATE VIEW CommissionDocumentRows AS
SELECT d.id * 2 AS id, d.djbh, d.djtypebh, d.djdate, d.jsrdm,
       coalesce(nullif((SELECT z.bmdm FROM t01a06 z WHERE z.zydm = d.jsrdm), ''), '-1') AS bmdm,
       CASE WHEN ifnull(d.a1, 0) < 0 THEN '1' ELSE '0' END AS lx, abs(ifnull(d.a1, 0)) AS a1
FROM t05a21 d;

CREATE VIEW TCGL AS
SELECT * FROM CommissionAdjustmentRows
UNION ALL
SELECT * FROM CommissionDocumentRows;
