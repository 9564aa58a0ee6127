-- The marks of the ledger's months and days (month_totals_stale), of its
-- purchase days (purchase_days_stale) and of the families' months
-- (analysis_totals_stale) hold what they name in columns of their own: the
-- month 'yyyy-mm' (months), a day of it (day, 'yyyy-mm-dd'; '' for the
-- month whole) and what changed (kind: 0 the rows of the month or day, 1
-- only lines of generated documents on the day, 2 every month, which names
-- no month or day). A month's marks and its days' are one range of the key;
-- a month sorts before its days, and a day's rows before its lines alone.
-- The marks a kept book has waiting come over as they were.
CREATE TABLE kept_marks AS
SELECT 'ledger' AS kept, '' AS family, months AS mark FROM month_totals_stale
UNION ALL SELECT 'purchases', '', months FROM purchase_days_stale
UNION ALL SELECT 'families', family, months FROM analysis_totals_stale;

DROP TABLE month_totals_stale;
DROP TABLE purchase_days_stale;
DROP TABLE analysis_totals_stale;

CREATE TABLE month_totals_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    kind    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (months, day, kind),
    CHECK (kind = 2 AND months = '' AND day = ''
           OR kind IN (0, 1) AND months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
              AND (kind = 0 AND day = '' OR day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

CREATE TABLE purchase_days_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (months, day),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND (day = '' OR day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

CREATE TABLE analysis_totals_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    kind    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (family, months, day, kind),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND (kind = 0 AND day = '' OR kind IN (0, 1) AND day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

-- A mark as written by a trigger may name no month, or a day that is none
-- (a date a tool emptied or cut short): one of a day that is none marks its
-- month whole; one of no month is dropped, but that the ledger's mark of a
-- date before the openings' month (an emptied date) marks that month.
CREATE TRIGGER month_totals_stale_no_month BEFORE INSERT ON month_totals_stale
WHEN NOT ifnull(NEW.kind = 2 AND NEW.months = '' AND NEW.day = ''
                OR NEW.kind IN (0, 1) AND NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                   AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                   AND (NEW.kind = 0 AND NEW.day = '' OR NEW.day GLOB NEW.months || '-[0-9][0-9]'), 0) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT CASE WHEN NEW.kind = 2 THEN NULL
                               WHEN NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                    AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' THEN NEW.months
                               WHEN NEW.months < '1900-01' THEN '1900-01' END AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER purchase_days_stale_no_month BEFORE INSERT ON purchase_days_stale
WHEN NOT ifnull(NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                AND (NEW.day = '' OR NEW.day GLOB NEW.months || '-[0-9][0-9]'), 0) BEGIN
    INSERT INTO purchase_days_stale (months)
    SELECT NEW.months WHERE NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                            AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER analysis_totals_stale_no_month BEFORE INSERT ON analysis_totals_stale
WHEN NOT ifnull(NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                AND (NEW.kind = 0 AND NEW.day = '' OR NEW.kind IN (0, 1) AND NEW.day GLOB NEW.months || '-[0-9][0-9]'),
                0) BEGIN
    INSERT INTO analysis_totals_stale (family, months)
    SELECT NEW.family, NEW.months WHERE NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                        AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

-- The marks kept: the mark of every month ('*'), a month, a day, or a day
-- of generated lines alone (the day followed by '+'); what names no month
-- or no whole day is taken as the triggers above take it.
INSERT INTO month_totals_stale (months, day, kind)
SELECT CASE WHEN mark = '*' THEN '' ELSE substr(mark, 1, 7) END,
       CASE WHEN length(mark) = 10 OR (length(mark) = 11 AND mark GLOB '*+') THEN substr(mark, 1, 10) ELSE '' END,
       CASE WHEN mark = '*' THEN 2 WHEN length(mark) = 11 AND mark GLOB '*+' THEN 1 ELSE 0 END
FROM kept_marks WHERE kept = 'ledger' ON CONFLICT DO NOTHING;
INSERT INTO purchase_days_stale (months, day)
SELECT substr(mark, 1, 7), CASE WHEN length(mark) = 10 THEN mark ELSE '' END
FROM kept_marks WHERE kept = 'purchases' ON CONFLICT DO NOTHING;
INSERT INTO analysis_totals_stale (family, months, day, kind)
SELECT family, substr(mark, 1, 7),
       CASE WHEN length(mark) = 10 OR (length(mark) = 11 AND mark GLOB '*+') THEN substr(mark, 1, 10) ELSE '' END,
       CASE WHEN length(mark) = 11 AND mark GLOB '*+' THEN 1 ELSE 0 END
FROM kept_marks WHERE kept = 'families' ON CONFLICT DO NOTHING;
DROP TABLE kept_marks;

-- A marked line of a generated document marks its day's lines alone.
DROP TRIGGER expense_lines_stale_insert;
CREATE TRIGGER expense_lines_stale_insert AFTER INSERT ON expense_lines_stale BEGIN
    INSERT INTO month_totals_stale (months, day, kind) VALUES (substr(NEW.djdate, 1, 7), NEW.djdate, 1)
    ON CONFLICT DO NOTHING;
END;

-- The mark triggers that write a day's marks or the mark of every month,
-- as the watches make them (orvo-mark-triggers).
DROP TRIGGER marks_t01a08_update;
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
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a08_delete;
CREATE TRIGGER marks_t01a08_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a24_update;
CREATE TRIGGER marks_t01a24_update AFTER UPDATE OF djtypebh, djname ON t01a24
WHEN (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djname IS NOT OLD.djname COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL AND (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.djname IS NOT OLD.djname COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t01a24_delete;
CREATE TRIGGER marks_t01a24_delete AFTER DELETE ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a01_insert;
CREATE TRIGGER marks_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a01_update;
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
DROP TRIGGER marks_t02a01_delete;
CREATE TRIGGER marks_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a02_insert;
CREATE TRIGGER marks_t02a02_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a02_update;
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
DROP TRIGGER marks_t02a02_delete;
CREATE TRIGGER marks_t02a02_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a03_insert;
CREATE TRIGGER marks_t02a03_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.fkdate, 1, 7) AS m, substr(NEW.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a03_update;
CREATE TRIGGER marks_t02a03_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03
WHEN (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.fkdate, 1, 7) AS m, substr(OLD.fkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.fkdate, 1, 7) AS m, substr(NEW.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t02a03_delete;
CREATE TRIGGER marks_t02a03_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.fkdate, 1, 7) AS m, substr(OLD.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a01_insert;
CREATE TRIGGER marks_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a01_update;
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
DROP TRIGGER marks_t03a01_delete;
CREATE TRIGGER marks_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a02_insert;
CREATE TRIGGER marks_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh)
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
DROP TRIGGER marks_t03a02_update;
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
DROP TRIGGER marks_t03a02_delete;
CREATE TRIGGER marks_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh)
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
DROP TRIGGER marks_t03a04_insert;
CREATE TRIGGER marks_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, ifnull(NEW.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a04_update;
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
DROP TRIGGER marks_t03a04_delete;
CREATE TRIGGER marks_t03a04_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, ifnull(OLD.khdm, '') AS khdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a05_insert;
CREATE TRIGGER marks_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a05_update;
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
DROP TRIGGER marks_t03a05_delete;
CREATE TRIGGER marks_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'receivables', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_customers_stale (family, months, khdm) SELECT 'statementdays', m, khdm FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, ifnull(h.khdm, '') AS khdm FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a07_insert;
CREATE TRIGGER marks_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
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
DROP TRIGGER marks_t03a07_update;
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
DROP TRIGGER marks_t03a07_delete;
CREATE TRIGGER marks_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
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
DROP TRIGGER marks_t03a12_insert;
CREATE TRIGGER marks_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a12_update;
CREATE TRIGGER marks_t03a12_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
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
DROP TRIGGER marks_t03a12_delete;
CREATE TRIGGER marks_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a13_insert;
CREATE TRIGGER marks_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a13_update;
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
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t03a13_delete;
CREATE TRIGGER marks_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a01_insert;
CREATE TRIGGER marks_t04a01_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = NEW.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a01_update;
CREATE TRIGGER marks_t04a01_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1, sfzjgp ON t04a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
     NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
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
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a01_delete;
CREATE TRIGGER marks_t04a01_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = OLD.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a02_insert;
CREATE TRIGGER marks_t04a02_insert AFTER INSERT ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a02_update;
CREATE TRIGGER marks_t04a02_update AFTER UPDATE OF djbh, a1, a2 ON t04a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a02_delete;
CREATE TRIGGER marks_t04a02_delete AFTER DELETE ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a15_insert;
CREATE TRIGGER marks_t04a15_insert AFTER INSERT ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a15_update;
CREATE TRIGGER marks_t04a15_update AFTER UPDATE OF kpdwdm, djdate, djtypebh, a1, kmdm ON t04a15
WHEN NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t04a15_delete;
CREATE TRIGGER marks_t04a15_delete AFTER DELETE ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a01_insert;
CREATE TRIGGER marks_t05a01_insert AFTER INSERT ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a01_update;
CREATE TRIGGER marks_t05a01_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a01_delete;
CREATE TRIGGER marks_t05a01_delete AFTER DELETE ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a02_insert;
CREATE TRIGGER marks_t05a02_insert AFTER INSERT ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a02_update;
CREATE TRIGGER marks_t05a02_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a02_delete;
CREATE TRIGGER marks_t05a02_delete AFTER DELETE ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a03_insert;
CREATE TRIGGER marks_t05a03_insert AFTER INSERT ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a03_update;
CREATE TRIGGER marks_t05a03_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a03_delete;
CREATE TRIGGER marks_t05a03_delete AFTER DELETE ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a05_insert;
CREATE TRIGGER marks_t05a05_insert AFTER INSERT ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a05_update;
CREATE TRIGGER marks_t05a05_update AFTER UPDATE OF djdate, djtypebh, a1, inkmdm, outkmdm ON t05a05
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR
     NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a05_delete;
CREATE TRIGGER marks_t05a05_delete AFTER DELETE ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a06_insert;
CREATE TRIGGER marks_t05a06_insert AFTER INSERT ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a06_update;
CREATE TRIGGER marks_t05a06_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a06
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a06_delete;
CREATE TRIGGER marks_t05a06_delete AFTER DELETE ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a07_insert;
CREATE TRIGGER marks_t05a07_insert AFTER INSERT ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a07_update;
CREATE TRIGGER marks_t05a07_update AFTER UPDATE OF djbh, kmdm, a1, dwdm, spdm, zydm ON t05a07
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a07_delete;
CREATE TRIGGER marks_t05a07_delete AFTER DELETE ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a08_insert;
CREATE TRIGGER marks_t05a08_insert AFTER INSERT ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a08_update;
CREATE TRIGGER marks_t05a08_update AFTER UPDATE OF djdate, djtypebh, djbh ON t05a08
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a08_delete;
CREATE TRIGGER marks_t05a08_delete AFTER DELETE ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a09_insert;
CREATE TRIGGER marks_t05a09_insert AFTER INSERT ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a09_update;
CREATE TRIGGER marks_t05a09_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a09_delete;
CREATE TRIGGER marks_t05a09_delete AFTER DELETE ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a12_insert;
CREATE TRIGGER marks_t05a12_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a14_insert;
CREATE TRIGGER marks_t05a14_insert AFTER INSERT ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a14_update;
CREATE TRIGGER marks_t05a14_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a14_delete;
CREATE TRIGGER marks_t05a14_delete AFTER DELETE ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a15_insert;
CREATE TRIGGER marks_t05a15_insert AFTER INSERT ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a15_update;
CREATE TRIGGER marks_t05a15_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a15_delete;
CREATE TRIGGER marks_t05a15_delete AFTER DELETE ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a17_insert;
CREATE TRIGGER marks_t05a17_insert AFTER INSERT ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a17_update;
CREATE TRIGGER marks_t05a17_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR
        NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a17_delete;
CREATE TRIGGER marks_t05a17_delete AFTER DELETE ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a26_insert;
CREATE TRIGGER marks_t05a26_insert AFTER INSERT ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a26_update;
CREATE TRIGGER marks_t05a26_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a26
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a26_delete;
CREATE TRIGGER marks_t05a26_delete AFTER DELETE ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a27_insert;
CREATE TRIGGER marks_t05a27_insert AFTER INSERT ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a27_update;
CREATE TRIGGER marks_t05a27_update AFTER UPDATE OF djbh, a1, zydm ON t05a27
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.zydm IS NOT OLD.zydm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a27_delete;
CREATE TRIGGER marks_t05a27_delete AFTER DELETE ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a28_insert;
CREATE TRIGGER marks_t05a28_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a28_update;
CREATE TRIGGER marks_t05a28_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER marks_t05a28_delete;
CREATE TRIGGER marks_t05a28_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
