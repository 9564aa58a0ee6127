-- The receivables' month totals (receivable_month_totals) and the
-- statement's rows per customer and date (receivable_statement_days) are
-- marked by the changes of the rows the movements view (ShouldCollection)
-- reads, for the month and customer of each row as it was and as it is
-- (analysis_customers_stale), and a month with only such marks rebuilds
-- the rows of those customers alone, reading only their movements: a sale
-- rebuilds its customer's rows, not every customer's. The ledger's rebuild
-- of a day marks the two families no more; what names no customer (the
-- mark of every month, a full rebuild) marks their months whole as before.
CREATE TABLE analysis_customers_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    khdm    TEXT NOT NULL,
    PRIMARY KEY (family, months, khdm)
) WITHOUT ROWID;

-- A mark names a month ('yyyy-mm'), or it is dropped; one that names no
-- customer marks its month whole (a month that is none is dropped there).
CREATE TRIGGER analysis_customers_stale_no_month BEFORE INSERT ON analysis_customers_stale
WHEN NEW.months IS NULL OR NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER analysis_customers_stale_no_customer BEFORE INSERT ON analysis_customers_stale
WHEN NEW.khdm IS NULL AND NEW.months IS NOT NULL BEGIN
    INSERT INTO analysis_totals_stale (family, months) VALUES (NEW.family, NEW.months) ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

-- The refunds of a customer's returns by their payment date (the returns
-- alone), so that every arm of the movements view reads one customer's
-- days from an index.
CREATE INDEX t03a01_refund_customer_date ON t03a01 (ifnull(khdm, ''), coalesce(nullif(sfkdate, ''), djdate))
WHERE djtypebh = '203';

-- The months the ledger has marked and not yet rebuilt would have marked
-- the two families' months: they are marked whole now.
INSERT INTO analysis_totals_stale (family, months)
SELECT f.family, substr(s.months, 1, 7) FROM month_totals_stale s,
       (SELECT 'receivables' AS family UNION ALL SELECT 'statementdays') f
WHERE true ON CONFLICT DO NOTHING;

-- The mark triggers of the tables the movements view reads, as the watches
-- make them (orvo-mark-triggers).
DROP TRIGGER marks_t01a08_insert;
DROP TRIGGER marks_t01a08_update;
DROP TRIGGER marks_t01a08_delete;
DROP TRIGGER marks_t01a18_insert;
DROP TRIGGER marks_t01a18_update;
DROP TRIGGER marks_t01a18_delete;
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

CREATE TRIGGER marks_t01a08_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = NEW.glkm UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = NEW.glkm UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid) WHERE g.kmdm = NEW.glkm) WHERE ifnull(NEW.glkm, '') <> '' AND substr(NEW.bh, 1, 4) = '2003')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT '1900-01' AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT '1900-01' AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT '1900-01' AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT '1900-01' AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT '1900-01' AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT '1900-01' AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT '1900-01' AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT '1900-01' AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm, khdm, spdm, zydm, ckkhdm ON t03a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(h.djdate, 1, 10), '1900-01') AS m FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_update AFTER UPDATE OF mxguid, spdm, zydm, khdm, djdate, djtypebh, a3, a1, djbh ON t03a07
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
