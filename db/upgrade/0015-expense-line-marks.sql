-- A period's accrual or commission document has a line for every customer,
-- product and salesman of the period, all dated on the period's last day: a
-- sale today moves a few of them, and the expense rows of that day (tens of
-- thousands) used to be read and built again whole. From this version a
-- change to such lines alone marks the day 'yyyy-mm-dd+' instead of
-- 'yyyy-mm-dd' (month_totals_stale): the ledger rebuilds the day as before,
-- and the expense rows take again only the rows of the lines written in
-- expense_lines_stale (the day, the document and the line). A change to a
-- document's head, or to any other row of the day, still marks the day,
-- which rebuilds its expense rows whole and takes the line marks with it.
CREATE TABLE expense_lines_stale (
    djdate  TEXT NOT NULL,
    djbh    TEXT NOT NULL,
    mxguid  TEXT NOT NULL,
    PRIMARY KEY (djdate, djbh, mxguid)
) WITHOUT ROWID;

-- The stored expense rows of a line.
CREATE INDEX expense_rows_mxguid ON expense_rows (mxguid);

-- The expense rows of the accrual and commission lines as GetFytj gives
-- them (the arms of pl_rows_fixed that read those lines, with GetFytj's
-- accounts), in views of their own so that a read by line takes its line
-- through the line's index.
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
JOIN (SELECT DISTINCT gzmonth FROM t05a24) m
  ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day');

-- A head's change marks its day for its lines alone, and each of its lines
-- (a head's rows in GetFytj are its lines'); a head with a line without a
-- key marks the whole day. Lines are written before their head, and a head
-- deleted after its lines.
DROP TRIGGER t05a12_totals_insert;
CREATE TRIGGER t05a12_totals_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a13 l WHERE l.djbh = NEW.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, l.mxguid FROM (SELECT substr(NEW.djdate, 1, 10) AS m) JOIN t05a13 l ON l.djbh = NEW.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_update;
CREATE TRIGGER t05a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a13 l WHERE l.djbh = OLD.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a13 l WHERE l.djbh = NEW.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, l.mxguid FROM (SELECT substr(OLD.djdate, 1, 10) AS m) JOIN t05a13 l ON l.djbh = OLD.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, l.mxguid FROM (SELECT substr(NEW.djdate, 1, 10) AS m) JOIN t05a13 l ON l.djbh = NEW.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_delete;
CREATE TRIGGER t05a12_totals_delete AFTER DELETE ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a13 l WHERE l.djbh = OLD.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, l.mxguid FROM (SELECT substr(OLD.djdate, 1, 10) AS m) JOIN t05a13 l ON l.djbh = OLD.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a21_totals_insert;
CREATE TRIGGER t05a21_totals_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a22 l WHERE l.djbh = NEW.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, l.mxguid FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) JOIN t05a22 l ON l.djbh = NEW.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a21_totals_update;
CREATE TRIGGER t05a21_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a22 l WHERE l.djbh = OLD.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a22 l WHERE l.djbh = NEW.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, l.mxguid FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) JOIN t05a22 l ON l.djbh = OLD.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, l.mxguid FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) JOIN t05a22 l ON l.djbh = NEW.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a21_totals_delete;
CREATE TRIGGER t05a21_totals_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN EXISTS (SELECT 1 FROM t05a22 l WHERE l.djbh = OLD.djbh AND l.mxguid IS NULL)
                THEN m ELSE m || '+' END
    FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, l.mxguid FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) JOIN t05a22 l ON l.djbh = OLD.djbh
    WHERE m IS NOT NULL AND l.mxguid IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- A line's change marks its head's day for its lines alone, and the line
-- itself; a line without a key marks the whole day.
DROP TRIGGER t05a13_totals_insert;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN NEW.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, NEW.mxguid FROM t05a12 h
    WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL AND NEW.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a13_totals_update;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN OLD.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN NEW.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), OLD.djbh, OLD.mxguid FROM t05a12 h
    WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL AND OLD.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, NEW.mxguid FROM t05a12 h
    WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL AND NEW.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a13_totals_delete;
CREATE TRIGGER t05a13_totals_delete AFTER DELETE ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN OLD.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), OLD.djbh, OLD.mxguid FROM t05a12 h
    WHERE h.djbh = OLD.djbh AND h.djdate IS NOT NULL AND OLD.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;

-- A commission line counts on the last day of its document's month.
DROP TRIGGER t05a22_totals_insert;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN NEW.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, NEW.mxguid
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND NEW.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a22_totals_update;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN OLD.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN NEW.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, OLD.mxguid
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND OLD.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, NEW.djbh, NEW.mxguid
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND NEW.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a22_totals_delete;
CREATE TRIGGER t05a22_totals_delete AFTER DELETE ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT CASE WHEN OLD.mxguid IS NULL THEN m ELSE m || '+' END
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT m, OLD.djbh, OLD.mxguid
    FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h
          WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND OLD.mxguid IS NOT NULL
    ON CONFLICT DO NOTHING;
END;
