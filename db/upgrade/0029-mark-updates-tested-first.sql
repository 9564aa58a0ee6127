-- The mark triggers on updates test, before they run, whether a column of
-- theirs changed (and, for a renumbered generated document's lines, not
-- only their number): a WHEN clause, as the watches make them
-- (orvo-mark-triggers). Each statement keeps its own condition; what they
-- mark is unchanged. SQLite tests a trigger's WHEN without starting the
-- trigger's program, which a row none of them marks then no longer pays:
-- renaming a period document's 12,000 lines took three times as long.
DROP TRIGGER marks_t01a07_update;
CREATE TRIGGER marks_t01a07_update AFTER UPDATE OF kpdwdm, a10 ON t01a07
WHEN (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.a10 IS NOT OLD.a10 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = OLD.kpdwdm
        UNION ALL SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = NEW.kpdwdm)
    WHERE m IS NOT NULL AND (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.a10 IS NOT OLD.a10 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a08_update;
CREATE TRIGGER marks_t01a08_update AFTER UPDATE OF kmdm, bh, glkm, a16, isLeaf, level ON t01a08
WHEN NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
     NEW.glkm IS NOT OLD.glkm COLLATE BINARY OR NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
     NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
        NEW.glkm IS NOT OLD.glkm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
        NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a18_update;
CREATE TRIGGER marks_t01a18_update AFTER UPDATE OF jldm, spdm, zydm, khdm, a4, a5 ON t01a18
WHEN NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a24_update;
CREATE TRIGGER marks_t01a24_update AFTER UPDATE OF djtypebh, djname ON t01a24
WHEN (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djname IS NOT OLD.djname COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m)
    WHERE m IS NOT NULL AND (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.djname IS NOT OLD.djname COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a29_update;
CREATE TRIGGER marks_t01a29_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.months IS NOT OLD.months COLLATE BINARY OR
     NEW.cb IS NOT OLD.cb COLLATE BINARY) BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a34_update;
CREATE TRIGGER marks_t01a34_update AFTER UPDATE OF zydm, a1 ON t01a34
WHEN (NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a01_update;
CREATE TRIGGER marks_t02a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm, ckdm, gysdm ON t02a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY OR NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.sfkdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a02_update;
CREATE TRIGGER marks_t02a02_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8, spdm ON t02a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
        NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a03_update;
CREATE TRIGGER marks_t02a03_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03
WHEN (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.fkdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.fkdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a01_update;
CREATE TRIGGER marks_t03a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm, khdm, ckkhdm ON t03a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.sfkdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a02_update;
CREATE TRIGGER marks_t03a02_update AFTER UPDATE OF mxguid, spdm, zydm, djbh, a1, a2, a4, a5, a6, a3 ON t03a02
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a04_update;
CREATE TRIGGER marks_t03a04_update AFTER UPDATE OF djdate, djbh, khdm, djtypebh, kmdm ON t03a04
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a05_update;
CREATE TRIGGER marks_t03a05_update AFTER UPDATE OF djbh, a2, a3, mxguid, xsmxguid ON t03a05
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a07_update;
CREATE TRIGGER marks_t03a07_update AFTER UPDATE OF mxguid, spdm, zydm, khdm, djdate, djtypebh, a3, a1 ON t03a07
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a08_update;
CREATE TRIGGER marks_t03a08_update AFTER UPDATE OF djbh, khdm, spdm, djtypebh, djdate ON t03a08
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a09_update;
CREATE TRIGGER marks_t03a09_update AFTER UPDATE OF djbh, psdate, khdm, lx, a1, a2, zydm ON t03a09
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.lx IS NOT OLD.lx COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.psdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.lx IS NOT OLD.lx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a10_update;
CREATE TRIGGER marks_t03a10_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a11_update;
CREATE TRIGGER marks_t03a11_update AFTER UPDATE OF djbh, a1 ON t03a11
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a12_update;
CREATE TRIGGER marks_t03a12_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a13_update;
CREATE TRIGGER marks_t03a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a01_update;
CREATE TRIGGER marks_t04a01_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1, sfzjgp ON t04a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
     NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = OLD.djbh AND d.dkdate <> ''
        UNION ALL SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = NEW.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a02_update;
CREATE TRIGGER marks_t04a02_update AFTER UPDATE OF djbh, a1, a2 ON t04a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a03_update;
CREATE TRIGGER marks_t04a03_update AFTER UPDATE OF djbh, dkdate, a2 ON t04a03
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') AS m WHERE NEW.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a11_update;
CREATE TRIGGER marks_t04a11_update AFTER UPDATE OF djdate, djtypebh, kpdwdm, a1, kpsl ON t04a11
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.kpsl IS NOT OLD.kpsl COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.kpsl IS NOT OLD.kpsl COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a15_update;
CREATE TRIGGER marks_t04a15_update AFTER UPDATE OF kpdwdm, djdate, djtypebh, a1, kmdm ON t04a15
WHEN NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a01_update;
CREATE TRIGGER marks_t05a01_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a02_update;
CREATE TRIGGER marks_t05a02_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a03_update;
CREATE TRIGGER marks_t05a03_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a05_update;
CREATE TRIGGER marks_t05a05_update AFTER UPDATE OF djdate, djtypebh, a1, inkmdm, outkmdm ON t05a05
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR
     NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a06_update;
CREATE TRIGGER marks_t05a06_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a06
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a07_update;
CREATE TRIGGER marks_t05a07_update AFTER UPDATE OF djbh, kmdm, a1, dwdm, spdm, zydm ON t05a07
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a08_update;
CREATE TRIGGER marks_t05a08_update AFTER UPDATE OF djdate, djtypebh, djbh ON t05a08
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a09_update;
CREATE TRIGGER marks_t05a09_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a10_update;
CREATE TRIGGER marks_t05a10_update AFTER UPDATE OF gzguid, kmdm, ytdx, jsrdm ON t05a10
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = OLD.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE OLD.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = OLD.gzguid
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = NEW.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE NEW.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = NEW.gzguid)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a12_update;
CREATE TRIGGER marks_t05a12_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid) SELECT m, djbh, mxguid FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m, OLD.djbh AS djbh, '' AS mxguid
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m, NEW.djbh AS djbh, '' AS mxguid)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;
DROP TRIGGER marks_t05a13_update;
CREATE TRIGGER marks_t05a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
     NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
     NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
     NEW.zydm IS OLD.zydm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid) SELECT m, djbh, mxguid FROM (
        SELECT substr(h.djdate, 1, 10) AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid FROM t05a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid FROM t05a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
        NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
        NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.zydm IS OLD.zydm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;
DROP TRIGGER marks_t05a14_update;
CREATE TRIGGER marks_t05a14_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a15_update;
CREATE TRIGGER marks_t05a15_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a17_update;
CREATE TRIGGER marks_t05a17_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR
        NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a19_update;
CREATE TRIGGER marks_t05a19_update AFTER UPDATE OF gzguid, jsrdm ON t05a19
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a21_update;
CREATE TRIGGER marks_t05a21_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid) SELECT m, djbh, mxguid FROM (
        SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, '' AS mxguid
        UNION ALL SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, '' AS mxguid)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;
DROP TRIGGER marks_t05a22_update;
CREATE TRIGGER marks_t05a22_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
     NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
     NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid) SELECT m, djbh, mxguid FROM (
        SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid FROM t05a21 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid FROM t05a21 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
        NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
        NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;
DROP TRIGGER marks_t05a23_update;
CREATE TRIGGER marks_t05a23_update AFTER UPDATE OF lmguid, lb ON t05a23
WHEN (NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR NEW.lb IS NOT OLD.lb COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = OLD.lmguid
        UNION ALL SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = NEW.lmguid)
    WHERE m IS NOT NULL AND (NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR
        NEW.lb IS NOT OLD.lb COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a24_update;
CREATE TRIGGER marks_t05a24_update AFTER UPDATE OF gzmonth, djbh, djtypebh ON t05a24
WHEN (NEW.gzmonth IS NOT OLD.gzmonth COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.gzmonth, 1, 7) AS m
        UNION ALL SELECT substr(NEW.gzmonth, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.gzmonth IS NOT OLD.gzmonth COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a25_update;
CREATE TRIGGER marks_t05a25_update AFTER UPDATE OF djbh, mxguid, zydm, lmguid, a1 ON t05a25
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a26_update;
CREATE TRIGGER marks_t05a26_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a26
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a27_update;
CREATE TRIGGER marks_t05a27_update AFTER UPDATE OF djbh, a1, zydm ON t05a27
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.zydm IS NOT OLD.zydm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a28_update;
CREATE TRIGGER marks_t05a28_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a29_update;
CREATE TRIGGER marks_t05a29_update AFTER UPDATE OF gzguid, a1 ON t05a29
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
