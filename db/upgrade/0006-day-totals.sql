-- The ledger's totals are kept per day besides per month, and a document
-- marks the days its rows fall on instead of their whole months: a save
-- rebuilds the totals of its days only (the month's are summed again from
-- its days), and a report over a period reads the days at either end of it
-- from these totals instead of from the views.
--
-- pl_day_totals and bs_day_totals hold, per day ('yyyy-mm-dd') and account,
-- what pl_month_totals and bs_month_totals hold per month (costs as there);
-- a month's rows are the sums of its days' rows.
CREATE TABLE pl_day_totals (
    djdate  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    je      REAL NOT NULL,
    n       INTEGER NOT NULL,
    costs   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX pl_day_totals_djdate ON pl_day_totals (djdate, bh);

CREATE TABLE bs_day_totals (
    djdate  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    qc      REAL NOT NULL,
    dr      REAL NOT NULL,
    cr      REAL NOT NULL,
    n       INTEGER NOT NULL,
    costs   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX bs_day_totals_djdate ON bs_day_totals (djdate, bh);

-- A kept book's days of every month its totals hold and no mark waits on;
-- the months that wait are built with their days when next read.
CREATE TEMP TABLE built_months AS
SELECT months FROM (SELECT months FROM pl_month_totals UNION SELECT months FROM bs_month_totals)
WHERE months NOT IN (SELECT months FROM month_totals_stale);

INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n)
SELECT substr(djdate, 1, 10), bh, kmdm, total(je), count(*) FROM pl_rows
WHERE bh <> '3001' AND substr(djdate, 1, 7) IN (SELECT months FROM temp.built_months)
GROUP BY 1, bh, kmdm;
INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n)
SELECT substr(djdate, 1, 10), bh, kmdm, total(qc), total(dr), total(cr), count(*) FROM gl_bs_legs
WHERE NOT (bh = '1003' AND djtypebh IN ('201', '202', '203') AND mxguid IS NOT djbh)
  AND substr(djdate, 1, 7) IN (SELECT months FROM temp.built_months)
GROUP BY 1, bh, kmdm;
INSERT INTO pl_day_totals (djdate, bh, kmdm, je, n, costs)
SELECT q.djdate, '3001', (SELECT kmdm FROM t01a08 WHERE bh = '3001'),
       total(q.sold * ifnull(c.cb, 0) - q.returned * ifnull(c.cb, 0)), sum(q.sold_n + q.returned_n), 1
FROM sales_cost_quantities q
JOIN t01a29 c ON c.spdm = q.spdm AND c.months = substr(q.djdate, 1, 4) || substr(q.djdate, 6, 2)
WHERE substr(q.djdate, 1, 7) IN (SELECT months FROM temp.built_months)
GROUP BY q.djdate;
INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs)
SELECT q.djdate, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       total(q.returned * ifnull(c.cb, 0)), total(q.sold * ifnull(c.cb, 0)), sum(q.sold_n + q.returned_n), 1
FROM sales_cost_quantities q
JOIN t01a29 c ON c.spdm = q.spdm AND c.months = substr(q.djdate, 1, 4) || substr(q.djdate, 6, 2)
WHERE substr(q.djdate, 1, 7) IN (SELECT months FROM temp.built_months)
GROUP BY q.djdate;
INSERT INTO bs_day_totals (djdate, bh, kmdm, qc, dr, cr, n, costs)
SELECT djdate, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0,
       total(CASE WHEN substr(bh, 1, 1) = '3' THEN je ELSE 0.0 END),
       total(CASE WHEN substr(bh, 1, 1) = '4' THEN je ELSE 0.0 END), sum(n), costs
FROM pl_day_totals WHERE substr(bh, 1, 1) IN ('3', '4') GROUP BY djdate, costs;
DROP TABLE temp.built_months;

-- The documents' marks: the day of each date a row is kept under; a
-- commission's rows fall on the last day of its month. The months of salary
-- tables, deductions and base data stay whole months.
DROP TRIGGER t02a01_expense_delete;
CREATE TRIGGER t02a01_expense_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a01_expense_insert;
CREATE TRIGGER t02a01_expense_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a01_expense_update;
CREATE TRIGGER t02a01_expense_update AFTER UPDATE OF djbh, spdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a01_totals_delete;
CREATE TRIGGER t02a01_totals_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a01_totals_insert;
CREATE TRIGGER t02a01_totals_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a01_totals_update;
CREATE TRIGGER t02a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a02_profit_update;
CREATE TRIGGER t02a02_profit_update AFTER UPDATE OF spdm ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a02_totals_delete;
CREATE TRIGGER t02a02_totals_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a02_totals_insert;
CREATE TRIGGER t02a02_totals_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a02_totals_update;
CREATE TRIGGER t02a02_totals_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8 ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a03_totals_delete;
CREATE TRIGGER t02a03_totals_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a03_totals_insert;
CREATE TRIGGER t02a03_totals_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t02a03_totals_update;
CREATE TRIGGER t02a03_totals_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_profit_update;
CREATE TRIGGER t03a01_profit_update AFTER UPDATE OF khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m UNION SELECT substr(NEW.djdate, 1, 10)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_receivables_delete;
CREATE TRIGGER t03a01_receivables_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_receivables_insert;
CREATE TRIGGER t03a01_receivables_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_receivables_update;
CREATE TRIGGER t03a01_receivables_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_totals_delete;
CREATE TRIGGER t03a01_totals_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_totals_insert;
CREATE TRIGGER t03a01_totals_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a01_totals_update;
CREATE TRIGGER t03a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_expense_delete;
CREATE TRIGGER t03a02_expense_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_expense_insert;
CREATE TRIGGER t03a02_expense_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_expense_update;
CREATE TRIGGER t03a02_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_profit_update;
CREATE TRIGGER t03a02_profit_update AFTER UPDATE OF a3, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_receivables_delete;
CREATE TRIGGER t03a02_receivables_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_receivables_insert;
CREATE TRIGGER t03a02_receivables_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_receivables_update;
CREATE TRIGGER t03a02_receivables_update AFTER UPDATE OF djbh, a1, a2 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_totals_delete;
CREATE TRIGGER t03a02_totals_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_totals_insert;
CREATE TRIGGER t03a02_totals_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a02_totals_update;
CREATE TRIGGER t03a02_totals_update AFTER UPDATE OF djbh, spdm, a1, a2, a4, a5, a6 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_receivables_delete;
CREATE TRIGGER t03a04_receivables_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_receivables_insert;
CREATE TRIGGER t03a04_receivables_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_receivables_update;
CREATE TRIGGER t03a04_receivables_update AFTER UPDATE OF djdate, djbh, khdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_totals_delete;
CREATE TRIGGER t03a04_totals_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_totals_insert;
CREATE TRIGGER t03a04_totals_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a04_totals_update;
CREATE TRIGGER t03a04_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm, kmdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_receivables_delete;
CREATE TRIGGER t03a05_receivables_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_receivables_insert;
CREATE TRIGGER t03a05_receivables_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_receivables_update;
CREATE TRIGGER t03a05_receivables_update AFTER UPDATE OF djbh, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_totals_delete;
CREATE TRIGGER t03a05_totals_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_totals_insert;
CREATE TRIGGER t03a05_totals_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a05_totals_update;
CREATE TRIGGER t03a05_totals_update AFTER UPDATE OF djbh, mxguid, xsmxguid, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_expense_delete;
CREATE TRIGGER t03a07_expense_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_expense_insert;
CREATE TRIGGER t03a07_expense_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_expense_update;
CREATE TRIGGER t03a07_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_profit_update;
CREATE TRIGGER t03a07_profit_update AFTER UPDATE OF khdm, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m UNION SELECT substr(NEW.djdate, 1, 10)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_receivables_delete;
CREATE TRIGGER t03a07_receivables_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_receivables_insert;
CREATE TRIGGER t03a07_receivables_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_receivables_update;
CREATE TRIGGER t03a07_receivables_update AFTER UPDATE OF djdate, djtypebh, khdm, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_totals_delete;
CREATE TRIGGER t03a07_totals_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_totals_insert;
CREATE TRIGGER t03a07_totals_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a07_totals_update;
CREATE TRIGGER t03a07_totals_update AFTER UPDATE OF djdate, a1, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a12_totals_delete;
CREATE TRIGGER t03a12_totals_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a12_totals_insert;
CREATE TRIGGER t03a12_totals_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a12_totals_update;
CREATE TRIGGER t03a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a13_totals_delete;
CREATE TRIGGER t03a13_totals_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a13_totals_insert;
CREATE TRIGGER t03a13_totals_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t03a13_totals_update;
CREATE TRIGGER t03a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a01_tax_update;
CREATE TRIGGER t04a01_tax_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1 ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh IN (OLD.djbh, NEW.djbh) AND dkdate <> '') WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a01_totals_delete;
CREATE TRIGGER t04a01_totals_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a01_totals_insert;
CREATE TRIGGER t04a01_totals_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a01_totals_update;
CREATE TRIGGER t04a01_totals_update AFTER UPDATE OF djdate, djbh, kpdwdm, sfzjgp ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a02_totals_delete;
CREATE TRIGGER t04a02_totals_delete AFTER DELETE ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a02_totals_insert;
CREATE TRIGGER t04a02_totals_insert AFTER INSERT ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a02_totals_update;
CREATE TRIGGER t04a02_totals_update AFTER UPDATE OF djbh, a1, a2 ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a15_tax_update;
CREATE TRIGGER t04a15_tax_update AFTER UPDATE OF kpdwdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a15_totals_delete;
CREATE TRIGGER t04a15_totals_delete AFTER DELETE ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a15_totals_insert;
CREATE TRIGGER t04a15_totals_insert AFTER INSERT ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t04a15_totals_update;
CREATE TRIGGER t04a15_totals_update AFTER UPDATE OF djdate, a1, kmdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a01_totals_delete;
CREATE TRIGGER t05a01_totals_delete AFTER DELETE ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a01_totals_insert;
CREATE TRIGGER t05a01_totals_insert AFTER INSERT ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a01_totals_update;
CREATE TRIGGER t05a01_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a02_totals_delete;
CREATE TRIGGER t05a02_totals_delete AFTER DELETE ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a02_totals_insert;
CREATE TRIGGER t05a02_totals_insert AFTER INSERT ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a02_totals_update;
CREATE TRIGGER t05a02_totals_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a03_totals_delete;
CREATE TRIGGER t05a03_totals_delete AFTER DELETE ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a03_totals_insert;
CREATE TRIGGER t05a03_totals_insert AFTER INSERT ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a03_totals_update;
CREATE TRIGGER t05a03_totals_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a05_totals_delete;
CREATE TRIGGER t05a05_totals_delete AFTER DELETE ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a05_totals_insert;
CREATE TRIGGER t05a05_totals_insert AFTER INSERT ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a05_totals_update;
CREATE TRIGGER t05a05_totals_update AFTER UPDATE OF djdate, a1, inkmdm, outkmdm ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a06_totals_delete;
CREATE TRIGGER t05a06_totals_delete AFTER DELETE ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a06_totals_insert;
CREATE TRIGGER t05a06_totals_insert AFTER INSERT ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a06_totals_update;
CREATE TRIGGER t05a06_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a07_profit_update;
CREATE TRIGGER t05a07_profit_update AFTER UPDATE OF dwdm, spdm, zydm ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a07_totals_delete;
CREATE TRIGGER t05a07_totals_delete AFTER DELETE ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a07_totals_insert;
CREATE TRIGGER t05a07_totals_insert AFTER INSERT ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a07_totals_update;
CREATE TRIGGER t05a07_totals_update AFTER UPDATE OF djbh, kmdm, a1 ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a08_totals_delete;
CREATE TRIGGER t05a08_totals_delete AFTER DELETE ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a08_totals_insert;
CREATE TRIGGER t05a08_totals_insert AFTER INSERT ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a08_totals_update;
CREATE TRIGGER t05a08_totals_update AFTER UPDATE OF djdate, djbh ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a09_totals_delete;
CREATE TRIGGER t05a09_totals_delete AFTER DELETE ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a09_totals_insert;
CREATE TRIGGER t05a09_totals_insert AFTER INSERT ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a09_totals_update;
CREATE TRIGGER t05a09_totals_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a12_totals_delete;
CREATE TRIGGER t05a12_totals_delete AFTER DELETE ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a12_totals_insert;
CREATE TRIGGER t05a12_totals_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a12_totals_update;
CREATE TRIGGER t05a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a13_totals_delete;
CREATE TRIGGER t05a13_totals_delete AFTER DELETE ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a13_totals_insert;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a13_totals_update;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a14_totals_delete;
CREATE TRIGGER t05a14_totals_delete AFTER DELETE ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a14_totals_insert;
CREATE TRIGGER t05a14_totals_insert AFTER INSERT ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a14_totals_update;
CREATE TRIGGER t05a14_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a15_totals_delete;
CREATE TRIGGER t05a15_totals_delete AFTER DELETE ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a15_totals_insert;
CREATE TRIGGER t05a15_totals_insert AFTER INSERT ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a15_totals_update;
CREATE TRIGGER t05a15_totals_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a17_totals_delete;
CREATE TRIGGER t05a17_totals_delete AFTER DELETE ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a17_totals_insert;
CREATE TRIGGER t05a17_totals_insert AFTER INSERT ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a17_totals_update;
CREATE TRIGGER t05a17_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a21_totals_delete;
CREATE TRIGGER t05a21_totals_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a21_totals_insert;
CREATE TRIGGER t05a21_totals_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a21_totals_update;
CREATE TRIGGER t05a21_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a22_totals_delete;
CREATE TRIGGER t05a22_totals_delete AFTER DELETE ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a22_totals_insert;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a22_totals_update;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a26_totals_delete;
CREATE TRIGGER t05a26_totals_delete AFTER DELETE ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a26_totals_insert;
CREATE TRIGGER t05a26_totals_insert AFTER INSERT ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a26_totals_update;
CREATE TRIGGER t05a26_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a27_payroll_update;
CREATE TRIGGER t05a27_payroll_update AFTER UPDATE OF zydm ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a27_totals_delete;
CREATE TRIGGER t05a27_totals_delete AFTER DELETE ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a27_totals_insert;
CREATE TRIGGER t05a27_totals_insert AFTER INSERT ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a27_totals_update;
CREATE TRIGGER t05a27_totals_update AFTER UPDATE OF djbh, a1 ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a28_totals_delete;
CREATE TRIGGER t05a28_totals_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a28_totals_insert;
CREATE TRIGGER t05a28_totals_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
DROP TRIGGER t05a28_totals_update;
CREATE TRIGGER t05a28_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

