-- Version 1 of the layout, frozen (db/schema/README.md). Later steps
-- replaced the marks and triggers described below: marks now name days as
-- well as months and are written with ON CONFLICT DO NOTHING. The layout as
-- it stands is db/current.sql.
--
-- Stored monthly totals of the customers' receivable movements, so that the
-- receivables query and the statement's opening balance over years read a
-- few rows per customer and month instead of every sales line, receipt and
-- adjustment since the book began.
--
-- receivable_month_totals holds, per month ('yyyy-mm' of the movement's
-- date) and customer, what ShouldCollection holds: chg the sum of each
-- movement's change to the balance (the openings' amount, sales up, returns,
-- discounts and receipts down, adjustments up or down), xs the sales, th the
-- returns, yh the discounts, hk the receipts, zj and js the adjustments up
-- and down, n the count of movements. The *_low columns are what the stored
-- sums leave out of the exact sums of the movements, as in money_day_totals.
-- The openings, dated before every month, are rebuilt with the openings'
-- month '1900-01' and keep their own month. Like the totals of totals.sql it
-- is a cache of the view, rebuilt for every month marked stale.
CREATE TABLE receivable_month_totals (
    months   TEXT NOT NULL,
    khdm     TEXT NOT NULL,
    chg      REAL NOT NULL,
    xs       REAL NOT NULL,
    th       REAL NOT NULL,
    yh       REAL NOT NULL,
    hk       REAL NOT NULL,
    zj       REAL NOT NULL,
    js       REAL NOT NULL,
    chg_low  REAL NOT NULL,
    xs_low   REAL NOT NULL,
    th_low   REAL NOT NULL,
    yh_low   REAL NOT NULL,
    hk_low   REAL NOT NULL,
    zj_low   REAL NOT NULL,
    js_low   REAL NOT NULL,
    n        INTEGER NOT NULL
);
CREATE INDEX receivable_month_totals_months ON receivable_month_totals (months);
CREATE INDEX receivable_month_totals_khdm ON receivable_month_totals (khdm, months);

-- A movement marks the month of its date; one dated before the openings'
-- month marks that month, whose rebuild takes every earlier day. A line
-- marks its head's month, and a head its own, whichever is written first.
-- An update marks the months before and after it. Marks are written as in
-- totals.sql: only when not there yet.
-- (Version 1's way: the marks as written now are in db/current.sql.)

-- Receivable openings belong to the openings' month.
CREATE TRIGGER t01a18_receivables_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a18_receivables_update AFTER UPDATE OF khdm, a4, a5 ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a18_receivables_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Sales and returns: heads and lines.
CREATE TRIGGER t03a01_receivables_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a01_receivables_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a01_receivables_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_receivables_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a01 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_receivables_update AFTER UPDATE OF djbh, a1, a2 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a01 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_receivables_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a01 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Receipts: heads and allocation lines.
CREATE TRIGGER t03a04_receivables_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a04_receivables_update AFTER UPDATE OF djdate, djbh, khdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a04_receivables_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_receivables_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a04 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_receivables_update AFTER UPDATE OF djbh, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a04 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_receivables_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 7), '1900-01') AS m FROM t03a04 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Receivable adjustments.
CREATE TRIGGER t03a07_receivables_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_receivables_update AFTER UPDATE OF djdate, djtypebh, khdm, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_receivables_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
