-- The marks of a month's rows of some groups name the group's entity
-- beside its code (analysis_groups_stale, which takes over the customers'
-- marks of analysis_customers_stale): a family keeps rows per customer
-- ('khdm'), product ('spdm') or salesman ('zydm'). The sales totals
-- (sales_month_totals, pure_month_totals, uncosted_month_totals) are
-- marked by the changes of the sales lines and the distributors' delivery
-- lines they read, for the month of each line and its customer, product
-- and salesman as they were and as they are, and a month with only such
-- marks rebuilds the rows of those groups alone: a sale today rebuilds
-- its customer's, products' and salesmen's rows, not the month's. The
-- ledger's rebuild of a day marks the sales family no more. The box and
-- lot list's rows (box_lot_day_totals), kept by day, are marked by the day
-- of each changed stock document ('djdate') rather than its month. What
-- names no group (the mark of every month, a full rebuild) marks the
-- months of both whole as before.
CREATE TABLE analysis_groups_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    PRIMARY KEY (family, months, entity, code)
) WITHOUT ROWID;

-- A mark names a month ('yyyy-mm'), or it is dropped; one that names no
-- code marks its month whole (a month that is none is dropped there).
CREATE TRIGGER analysis_groups_stale_no_month BEFORE INSERT ON analysis_groups_stale
WHEN NEW.months IS NULL OR NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER analysis_groups_stale_no_code BEFORE INSERT ON analysis_groups_stale
WHEN NEW.code IS NULL AND NEW.months IS NOT NULL BEGIN
    INSERT INTO analysis_totals_stale (family, months) VALUES (NEW.family, NEW.months) ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

-- The customers' marks waiting, as groups of customers.
INSERT INTO analysis_groups_stale (family, months, entity, code)
SELECT family, months, 'khdm', khdm FROM analysis_customers_stale;

-- The months and days the ledger has marked and not yet rebuilt (a day's
-- rows or its generated lines alone) would have marked the sales family's
-- months: those months are marked whole now. The mark of every month
-- marks them all when it is spread, as before.
INSERT INTO analysis_totals_stale (family, months, day, kind)
SELECT DISTINCT 'sales', months, '', 0 FROM month_totals_stale WHERE kind IN (0, 1) ON CONFLICT DO NOTHING;

-- The mark triggers of the tables the movements view and the sales totals
-- read, as the watches make them (orvo-mark-triggers).
DROP TRIGGER marks_t01a08_insert;
DROP TRIGGER marks_t01a08_update;
DROP TRIGGER marks_t01a08_delete;
DROP TRIGGER marks_t01a18_insert;
DROP TRIGGER marks_t01a18_update;
DROP TRIGGER marks_t01a18_delete;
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
DROP TRIGGER marks_t03a04_insert;
DROP TRIGGER marks_t03a04_update;
DROP TRIGGER marks_t03a04_delete;
DROP TRIGGER marks_t03a05_insert;
DROP TRIGGER marks_t03a05_update;
DROP TRIGGER marks_t03a05_delete;
DROP TRIGGER marks_t03a07_insert;
DROP TRIGGER marks_t03a07_update;
DROP TRIGGER marks_t03a07_delete;
DROP TRIGGER marks_t03a08_insert;
DROP TRIGGER marks_t03a08_update;
DROP TRIGGER marks_t03a08_delete;
DROP TRIGGER marks_t03a09_insert;
DROP TRIGGER marks_t03a09_update;
DROP TRIGGER marks_t03a09_delete;
DROP TRIGGER marks_t03a10_insert;
DROP TRIGGER marks_t03a10_update;
DROP TRIGGER marks_t03a10_delete;
DROP TRIGGER marks_t03a11_insert;
DROP TRIGGER marks_t03a11_update;
DROP TRIGGER marks_t03a11_delete;
DROP TRIGGER marks_t03a12_insert;
DROP TRIGGER marks_t03a12_update;
DROP TRIGGER marks_t03a12_delete;
DROP TRIGGER marks_t03a13_insert;
DROP TRIGGER marks_t03a13_update;
DROP TRIGGER marks_t03a13_delete;

CREATE TRIGGER marks_t01a08_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = NEW.glkm UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = NEW.glkm UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid) WHERE g.kmdm = NEW.glkm) WHERE ifnull(NEW.glkm, '') <> '' AND substr(NEW.bh, 1, 4) = '2003')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_update AFTER UPDATE OF kmdm, bh, glkm, a16, isLeaf, level ON t01a08
WHEN NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
     NEW.glkm IS NOT OLD.glkm COLLATE BINARY OR NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
     NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
        NEW.glkm IS NOT OLD.glkm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
        NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_update AFTER UPDATE OF jldm, spdm, zydm, khdm, a4, a5, djbh ON t01a18
WHEN NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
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
END;

CREATE TRIGGER marks_t02a02_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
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
END;

CREATE TRIGGER marks_t02a02_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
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
END;

CREATE TRIGGER marks_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_update AFTER UPDATE OF djdate, djbh, khdm, djtypebh, kmdm ON t03a04
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_update AFTER UPDATE OF djbh, a2, a3, mxguid, xsmxguid ON t03a05
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_update AFTER UPDATE OF mxguid, spdm, zydm, khdm, djdate, djtypebh, a3, a1, djbh ON t03a07
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_insert AFTER INSERT ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', NEW.spdm FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_update AFTER UPDATE OF djbh, khdm, spdm, djtypebh, djdate ON t03a08
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', OLD.spdm FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', NEW.spdm FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_delete AFTER DELETE ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', OLD.spdm FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_insert AFTER INSERT ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(NEW.psdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'zydm', NEW.zydm FROM t03a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_update AFTER UPDATE OF djbh, psdate, khdm, lx, a1, a2, zydm ON t03a09
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.lx IS NOT OLD.lx COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.psdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.lx IS NOT OLD.lx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(OLD.psdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'zydm', OLD.zydm FROM t03a08 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.psdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'zydm', NEW.zydm FROM t03a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.lx IS NOT OLD.lx COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_delete AFTER DELETE ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(OLD.psdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'zydm', OLD.zydm FROM t03a08 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_insert AFTER INSERT ON t03a10 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_delete AFTER DELETE ON t03a10 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_insert AFTER INSERT ON t03a11 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_update AFTER UPDATE OF djbh, a1 ON t03a11
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_delete AFTER DELETE ON t03a11 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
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
END;

CREATE TRIGGER marks_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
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
END;

CREATE TRIGGER marks_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- The customers' marks are the groups' now.
DROP TABLE analysis_customers_stale;
