-- The ledger's marks of a sales document, or of an accrual document its
-- rules wrote for it, written since its day's totals were last built
-- (ledger_documents_stale: its month, day and number): a sale saved today
-- moves that day's totals by its own rows and its rules' documents'
-- instead of the day rebuilt whole, whose work grew with the sales the day
-- already held. The sales heads' and lines' mark triggers mark the sale on
-- its insert, and no day of its own date while the mark stands (its rows
-- are read as they are then); a change of its date or number marks the
-- day it moves to in the same way. An accrual document naming its source
-- marks itself so on its insert.
CREATE TABLE ledger_documents_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL,
    djbh    TEXT NOT NULL,
    PRIMARY KEY (months, day, djbh),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND day GLOB months || '-[0-9][0-9]')
) WITHOUT ROWID;
-- Whether a sales document has a mark standing is asked by its number
-- alone, on every write of its head and lines.
CREATE INDEX ledger_documents_stale_djbh ON ledger_documents_stale (djbh);

DROP TRIGGER marks_t03a01_insert;
DROP TRIGGER marks_t03a01_update;
DROP TRIGGER marks_t03a01_delete;
DROP TRIGGER marks_t03a02_insert;
DROP TRIGGER marks_t03a02_update;
DROP TRIGGER marks_t03a02_delete;
DROP TRIGGER marks_t05a12_insert;

CREATE TRIGGER marks_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
    WHERE m IS NOT NULL AND djbh IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day WHERE NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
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

CREATE TRIGGER marks_t03a01_update AFTER UPDATE OF djdate, djbh, sfkdate, djtypebh, a4, a6, kmdm, khdm, spdm, zydm, ckkhdm ON t03a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day, OLD.djbh AS djbh WHERE ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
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
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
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
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh)))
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
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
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
        SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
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
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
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

CREATE TRIGGER marks_t05a12_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND ifnull(NEW.ywdjbh, '') <> '')
    WHERE m IS NOT NULL AND djbh IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND ifnull(NEW.ywdjbh, '') <> ''))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
