-- Stored queries of customer accounts. They follow the tables (this file
-- sorts after them) and use plain SQLite only.

------------------------------------------------------------------ receivable movements
-- One row per movement of a customer's receivable, read by the receivables
-- query and the customer statement:
--   002 a receivable opening entry (t01a18): qcys its amount a4 x a5;
--   201, 202 a sales line, 203 a sales return line (t03a01/t03a02): xsje
--       the line's quantity x price, positive on returns too (the readers
--       subtract it);
--   501 a receipt's allocation line (t03a04/t03a05): hkyh the discount,
--       hkje the amount received; its product and salesman are those of the
--       item it settles (a sales line, an adjustment or an opening entry);
--   301, 302 a receivable adjustment line (t03a07): yszj or ysjs its amount.
-- Every amount is a number on every row (0 where it does not apply), codes
-- are '' where missing, so that sums and filters never meet NULL.
--
-- Opening entries are dated 1899-12-30, before any period a reader asks
-- for: whatever date an entry was given, it belongs to the opening balance
-- and never to a period's movements.
CREATE VIEW ShouldCollection AS
SELECT '002' AS djtypebh, '1899-12-30' AS djdate, ifnull(o.khdm, '') AS khdm, ifnull(o.djbh, '') AS djbh,
       ifnull(o.spdm, '') AS spdm, ifnull(o.zydm, '') AS zydm,
       ifnull(o.a4, 0) * ifnull(o.a5, 0) AS qcys, 0.0 AS xsje, 0.0 AS hkyh, 0.0 AS hkje, 0.0 AS yszj, 0.0 AS ysjs
FROM t01a18 o
UNION ALL
SELECT h.djtypebh, h.djdate, ifnull(h.khdm, ''), h.djbh, ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       0.0, ifnull(l.a1, 0) * ifnull(l.a2, 0), 0.0, 0.0, 0.0, 0.0
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
SELECT '501', h.djdate, ifnull(h.khdm, ''), h.djbh,
       coalesce(s.spdm, j.spdm, o.spdm, ''), coalesce(s.zydm, j.zydm, o.zydm, ''),
       0.0, 0.0, ifnull(r.a2, 0), ifnull(r.a3, 0), 0.0, 0.0
FROM t03a04 h JOIN t03a05 r ON r.djbh = h.djbh
     LEFT JOIN t03a02 s ON s.mxguid = r.xsmxguid
     LEFT JOIN t03a07 j ON j.mxguid = r.xsmxguid
     LEFT JOIN t01a18 o ON o.jldm = r.xsmxguid
UNION ALL
SELECT a.djtypebh, a.djdate, ifnull(a.khdm, ''), a.djbh, ifnull(a.spdm, ''), ifnull(a.zydm, ''),
       0.0, 0.0, 0.0, 0.0,
       CASE WHEN a.djtypebh = '301' THEN ifnull(a.a3, 0) ELSE 0.0 END,
       CASE WHEN a.djtypebh = '302' THEN ifnull(a.a3, 0) ELSE 0.0 END
FROM t03a07 a
WHERE a.djtypebh IN ('301', '302');
