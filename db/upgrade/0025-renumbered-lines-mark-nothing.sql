-- A period's accrual and commission documents take a new number each time
-- they are generated again. When their stored rows are current, the
-- program renames those rows with the document and drops the marks the
-- rename would set off; the mark of every line, written by the lines'
-- update trigger and then dropped, was most of the rename's time (a
-- month's documents hold tens of thousands of lines). While the program
-- renames, the new number stands in renumbered_documents, and an update
-- that changes a line's number to it and nothing else marks nothing.
-- Every other update of a line marks as before.
CREATE TABLE renumbered_documents (
    djbh  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

DROP TRIGGER t05a13_totals_update;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13
WHEN NOT (OLD.djbh IS NOT NEW.djbh AND OLD.mxguid IS NEW.mxguid AND OLD.khdm IS NEW.khdm AND OLD.spdm IS NEW.spdm
          AND OLD.zydm IS NEW.zydm AND OLD.a4 IS NEW.a4
          AND EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a12 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a12 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;

DROP TRIGGER t05a22_totals_update;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22
WHEN NOT (OLD.djbh IS NOT NEW.djbh AND OLD.mxguid IS NEW.mxguid AND OLD.khdm IS NEW.khdm AND OLD.spdm IS NEW.spdm
          AND OLD.a4 IS NEW.a4
          AND EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a21 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a21 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;
