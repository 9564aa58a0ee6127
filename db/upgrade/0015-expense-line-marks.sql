-- A period's accrual or commission document has a line for every customer,
-- product and salesman of the period, all dated on the period's last day: a
-- sale today moves a few of them, and the expense rows of that day (tens of
-- thousands) used to be read and built again whole. From this version a
-- change to such lines or heads alone marks the day 'yyyy-mm-dd+' instead of
-- 'yyyy-mm-dd' (month_totals_stale): the ledger rebuilds the day as before,
-- and the expense rows take again only the rows of the lines and documents
-- written in expense_lines_stale (the day, the document and the line; an
-- empty line key stands for every line of the document, a line without a
-- key among them). A change to any other row of the day, or an accrual
-- document written (it is dated on its source's day, which its source
-- marks), still marks the day, which rebuilds its expense rows whole and
-- takes the line marks with it.
CREATE TABLE expense_lines_stale (
    djdate  TEXT NOT NULL,
    djbh    TEXT NOT NULL,
    mxguid  TEXT NOT NULL,
    PRIMARY KEY (djdate, djbh, mxguid)
) WITHOUT ROWID;

-- Each mark written marks its day for lines. Marks are written with OR
-- REPLACE, so that a line marked again marks its day again: the ledger may
-- have rebuilt the day since, and the expense rows not yet.
CREATE TRIGGER expense_lines_stale_insert AFTER INSERT ON expense_lines_stale BEGIN
    INSERT INTO month_totals_stale (months) VALUES (NEW.djdate || '+') ON CONFLICT DO NOTHING;
END;

-- The stored expense rows of a document, and of one of its lines.
CREATE INDEX expense_rows_lines ON expense_rows (djbh, mxguid);

-- The expense rows of the accrual and commission lines as GetFytj gives
-- them (the arms of pl_rows_fixed that read those lines, with GetFytj's
-- accounts), in views of their own so that a read by line or document
-- takes its lines through their indexes (the salary months after them).
CREATE VIEW accrued_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) AS
SELECT h.djdate, h.djtypebh, h.djbh, h.kmdm, ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       ifnull(l.a4, 0), l.mxguid
FROM t05a13 l JOIN t05a12 h ON h.djbh = l.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE k.bh LIKE '3%' AND substr(k.bh, 1, 4) NOT IN ('3001', '3004');

CREATE VIEW commission_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) AS
SELECT date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djtypebh, c.djbh,
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), ifnull(cl.khdm, ''), ifnull(cl.spdm, ''),
       ifnull(c.jsrdm, ''), ifnull(cl.a4, 0), cl.mxguid
FROM t05a22 cl JOIN t05a21 c ON c.djbh = cl.djbh
CROSS JOIN (SELECT DISTINCT gzmonth FROM t05a24) m
  ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day');

-- A head's change marks its document (a head's rows in GetFytj are its
-- lines'). Lines are written before their head, and a head deleted after
-- its lines. An accrual head written marks its day as before.
DROP TRIGGER t05a12_totals_insert;
CREATE TRIGGER t05a12_totals_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_update;
CREATE TRIGGER t05a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, '' FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND OLD.djbh IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, '' FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND NEW.djbh IS NOT NULL;
END;
DROP TRIGGER t05a12_totals_delete;
CREATE TRIGGER t05a12_totals_delete AFTER DELETE ON t05a12 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, '' FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND OLD.djbh IS NOT NULL;
END;

DROP TRIGGER t05a21_totals_insert;
CREATE TRIGGER t05a21_totals_insert AFTER INSERT ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, '' FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND NEW.djbh IS NOT NULL;
END;
DROP TRIGGER t05a21_totals_update;
CREATE TRIGGER t05a21_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, '' FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND OLD.djbh IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, '' FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND NEW.djbh IS NOT NULL;
END;
DROP TRIGGER t05a21_totals_delete;
CREATE TRIGGER t05a21_totals_delete AFTER DELETE ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, '' FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND OLD.djbh IS NOT NULL;
END;

-- A line's change marks the line on its head's day; a line without a key
-- marks its whole document.
DROP TRIGGER t05a13_totals_insert;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a12 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;
DROP TRIGGER t05a13_totals_update;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a12 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a12 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;
DROP TRIGGER t05a13_totals_delete;
CREATE TRIGGER t05a13_totals_delete AFTER DELETE ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a12 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
END;

DROP TRIGGER t05a22_totals_insert;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a21 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;
DROP TRIGGER t05a22_totals_update;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a21 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a21 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;
DROP TRIGGER t05a22_totals_delete;
CREATE TRIGGER t05a22_totals_delete AFTER DELETE ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), OLD.djbh, ifnull(OLD.mxguid, '') FROM t05a21 h WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL;
END;
