-- The changes of the stock movements the unit costs are computed from mark
-- the product and month of each line they write, change or remove, as it
-- was and as it is (cost_run_marks): the openings (their month is the
-- openings'), the purchase, sales and stock adjustment documents' lines
-- (the month of their head's date), and a head's lines when its date,
-- number or type changes or it is written or removed. A cost run from a
-- changed month reads, computes and writes the products marked alone, and
-- takes the marks it read. A mark of a code-less line is not written.
CREATE TABLE cost_run_marks (
    id      INTEGER PRIMARY KEY,
    months  TEXT NOT NULL,              -- 'yyyy-mm'
    spdm    TEXT NOT NULL
);

-- The mark triggers of the tables the movements are read from, as the
-- watches make them (orvo-mark-triggers).
DROP TRIGGER marks_t02a01_insert;
DROP TRIGGER marks_t02a01_update;
DROP TRIGGER marks_t02a01_delete;
DROP TRIGGER marks_t02a02_insert;
DROP TRIGGER marks_t02a02_update;
DROP TRIGGER marks_t02a02_delete;
DROP TRIGGER marks_t03a01_insert;
DROP TRIGGER marks_t03a01_update;
DROP TRIGGER marks_t03a01_delete;
DROP TRIGGER marks_t03a02_insert;
DROP TRIGGER marks_t03a02_update;
DROP TRIGGER marks_t03a02_delete;
DROP TRIGGER marks_t03a12_insert;
DROP TRIGGER marks_t03a12_update;
DROP TRIGGER marks_t03a12_delete;
DROP TRIGGER marks_t03a13_insert;
DROP TRIGGER marks_t03a13_update;
DROP TRIGGER marks_t03a13_delete;

CREATE TRIGGER marks_t01a20_insert AFTER INSERT ON t01a20 BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT '1900-01' AS m, NEW.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t01a20_update AFTER UPDATE OF spdm, a3, a4 ON t01a20
WHEN (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY) BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT '1900-01' AS m, OLD.spdm AS spdm
        UNION ALL SELECT '1900-01' AS m, NEW.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY);
END;

CREATE TRIGGER marks_t01a20_delete AFTER DELETE ON t01a20 BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT '1900-01' AS m, OLD.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm, ckdm, gysdm ON t02a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY OR NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a02_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a02_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8, spdm ON t02a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
        NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY);
END;

CREATE TRIGGER marks_t02a02_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm, khdm, spdm, zydm, ckkhdm ON t03a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', NEW.spdm FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', NEW.zydm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a02_update AFTER UPDATE OF mxguid, spdm, zydm, djbh, a1, a2, a4, a5, a6, a3 ON t03a02
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', OLD.spdm FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', OLD.zydm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', NEW.spdm FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', NEW.zydm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', OLD.spdm FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', OLD.zydm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a12_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;
