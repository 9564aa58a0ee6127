-- A mark of a generated accrual or commission line carries the line's row
-- id (line; NULL for a mark of a whole document), and the two views of the
-- rows those lines give show it (line), so that the rebuild of a day's
-- marked expense rows reads each marked line by its id. Since the lines
-- lost their key index it read every line of each marked document (in a
-- month of thousands of lines a document, ~100 ms where a few lines had
-- changed).
ALTER TABLE expense_lines_stale ADD COLUMN line INTEGER;

DROP VIEW accrued_expense_rows;
CREATE VIEW accrued_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, line) AS
SELECT h.djdate, h.djtypebh, h.djbh, h.kmdm, ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       ifnull(l.a4, 0), l.mxguid, l.id
FROM t05a13 l JOIN t05a12 h ON h.djbh = l.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE k.bh LIKE '3%' AND substr(k.bh, 1, 4) NOT IN ('3001', '3004');

DROP VIEW commission_expense_rows;
CREATE VIEW commission_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, line) AS
SELECT date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djtypebh, c.djbh,
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), ifnull(cl.khdm, ''), ifnull(cl.spdm, ''),
       ifnull(c.jsrdm, ''), ifnull(cl.a4, 0), cl.mxguid, cl.id
FROM t05a22 cl JOIN t05a21 c ON c.djbh = cl.djbh
CROSS JOIN (SELECT DISTINCT gzmonth FROM t05a24) m
  ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day');

-- The marks of lines a kept book has waiting take the id of the line that
-- holds their document and key now, found through the lines' document
-- index; a line gone since keeps none, and gives no row.
UPDATE expense_lines_stale SET line = coalesce(
    (SELECT l.id FROM t05a13 l WHERE l.djbh = expense_lines_stale.djbh
        AND l.mxguid = expense_lines_stale.mxguid COLLATE BINARY),
    (SELECT l.id FROM t05a22 l WHERE l.djbh = expense_lines_stale.djbh
        AND l.mxguid = expense_lines_stale.mxguid COLLATE BINARY))
WHERE mxguid <> '';

DROP TRIGGER marks_t05a12_update;
DROP TRIGGER marks_t05a12_delete;
DROP TRIGGER marks_t05a13_insert;
DROP TRIGGER marks_t05a13_update;
DROP TRIGGER marks_t05a13_delete;
DROP TRIGGER marks_t05a21_insert;
DROP TRIGGER marks_t05a21_update;
DROP TRIGGER marks_t05a21_delete;
DROP TRIGGER marks_t05a22_insert;
DROP TRIGGER marks_t05a22_update;
DROP TRIGGER marks_t05a22_delete;

CREATE TRIGGER marks_t05a12_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;

CREATE TRIGGER marks_t05a12_delete AFTER DELETE ON t05a12 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(OLD.djdate, 1, 10) AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a13_insert AFTER INSERT ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(h.djdate, 1, 10) AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
     NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
     NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
     NEW.zydm IS OLD.zydm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT substr(h.djdate, 1, 10) AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
        NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
        NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.zydm IS OLD.zydm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;

CREATE TRIGGER marks_t05a13_delete AFTER DELETE ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(h.djdate, 1, 10) AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a21_insert AFTER INSERT ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a21_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line
        UNION ALL SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;

CREATE TRIGGER marks_t05a21_delete AFTER DELETE ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a22_insert AFTER INSERT ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a21 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a22_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
     NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
     NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a21 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a21 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
        NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
        NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;

CREATE TRIGGER marks_t05a22_delete AFTER DELETE ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a21 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;
