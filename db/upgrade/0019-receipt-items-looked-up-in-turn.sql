-- A receipt's allocation line takes the product and salesman of the item it
-- settles: a sales line, else an adjustment, else an opening entry. The
-- receivable movements looked the item up in all three tables for every
-- line; the adjustments and openings are now looked up only when no sales
-- line has the key, which is what almost every line settles. The rows are
-- the same.
DROP VIEW ShouldCollection;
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
       coalesce(s.spdm, (SELECT spdm FROM t03a07 WHERE mxguid = r.xsmxguid),
                (SELECT spdm FROM t01a18 WHERE jldm = r.xsmxguid), ''),
       coalesce(s.zydm, (SELECT zydm FROM t03a07 WHERE mxguid = r.xsmxguid),
                (SELECT zydm FROM t01a18 WHERE jldm = r.xsmxguid), ''),
       0.0, 0.0, ifnull(r.a2, 0), ifnull(r.a3, 0), 0.0, 0.0
FROM t03a04 h JOIN t03a05 r ON r.djbh = h.djbh
     LEFT JOIN t03a02 s ON s.mxguid = r.xsmxguid
UNION ALL
SELECT '501', coalesce(nullif(h.sfkdate, ''), h.djdate), ifnull(h.khdm, ''), h.djbh, ifnull(h.spdm, ''),
       ifnull(h.zydm, ''), 0.0, 0.0, 0.0, 0.0 - h.a6, 0.0, 0.0
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
SELECT a.djtypebh, a.djdate, ifnull(a.khdm, ''), a.djbh, ifnull(a.spdm, ''), ifnull(a.zydm, ''),
       0.0, 0.0, 0.0, 0.0,
       CASE WHEN a.djtypebh = '301' THEN ifnull(a.a3, 0) ELSE 0.0 END,
       CASE WHEN a.djtypebh = '302' THEN ifnull(a.a3, 0) ELSE 0.0 END
FROM t03a07 a
WHERE a.djtypebh IN ('301', '302');
