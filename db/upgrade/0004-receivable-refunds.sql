-- A refund paid on a sales return (a 203 head whose a6 is paid from an
-- account of the chart) is a negative receipt of the receivable movements
-- (ShouldCollection): hkje -a6, dated on its payment date, with the
-- return's product and salesman. The balance sheet's receivables already
-- rise by it; now the receivables query and the customer statements do too,
-- so the three give the same balance for every customer and date.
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
       coalesce(s.spdm, j.spdm, o.spdm, ''), coalesce(s.zydm, j.zydm, o.zydm, ''),
       0.0, 0.0, ifnull(r.a2, 0), ifnull(r.a3, 0), 0.0, 0.0
FROM t03a04 h JOIN t03a05 r ON r.djbh = h.djbh
     LEFT JOIN t03a02 s ON s.mxguid = r.xsmxguid
     LEFT JOIN t03a07 j ON j.mxguid = r.xsmxguid
     LEFT JOIN t01a18 o ON o.jldm = r.xsmxguid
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

-- A refund counts in the month of its payment date, which the document
-- triggers mark when the return is written, its payment or its dates change;
-- a change of customer marks it here.
DROP TRIGGER t03a01_receivables_update;
CREATE TRIGGER t03a01_receivables_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- The stored receivable totals of the months holding a refund are built
-- again when the receivables are next read.
INSERT INTO analysis_totals_stale (family, months)
SELECT DISTINCT 'receivables', max(substr(coalesce(nullif(sfkdate, ''), djdate), 1, 7), '1900-01') FROM t03a01
WHERE djtypebh = '203' AND ifnull(a6, 0) <> 0
  AND max(substr(coalesce(nullif(sfkdate, ''), djdate), 1, 7), '1900-01') NOT IN
      (SELECT months FROM analysis_totals_stale WHERE family = 'receivables');
