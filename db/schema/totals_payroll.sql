-- Stored monthly totals of the salary ledger's movements per employee, so
-- that the ledger's opening over years reads a few rows per employee and
-- month instead of every salary table line since the book began.
--
-- payroll_month_totals holds, per month ('yyyy-mm' of the movement's date)
-- and employee, what WageSearch0518 (views_payroll.sql) holds: qc the sum of
-- each movement's effect on the balance payable (qcje), n the count of
-- movements. qc_low is what the stored sum leaves out of the exact sum of
-- the movements, as in money_day_totals. The opening entries, dated
-- 1900-01-01, and every movement dated before it are kept under '1900-01'.
-- A department is read from the employee as he stands now, as the view
-- reads it. Like the totals of totals.sql it is a cache of the view (family
-- 'payroll' of analysis_totals_stale), rebuilt for every month marked
-- stale: the triggers of totals.sql mark the months of the salary tables,
-- commissions, adjustments and payments, those below the rest.
CREATE TABLE payroll_month_totals (
    months  TEXT NOT NULL,
    zydm    TEXT COLLATE NOCASE,
    qc      REAL NOT NULL,
    qc_low  REAL NOT NULL,
    n       INTEGER NOT NULL
);
CREATE INDEX payroll_month_totals_zydm ON payroll_month_totals (zydm, months);
CREATE INDEX payroll_month_totals_months ON payroll_month_totals (months);

-- Salary openings, commission openings and the rule that names a
-- commission opening's employee belong to the openings' month.
CREATE TRIGGER t01a34_payroll_insert AFTER INSERT ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a34_payroll_update AFTER UPDATE OF zydm, a1 ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a34_payroll_delete AFTER DELETE ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a29_payroll_insert AFTER INSERT ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a29_payroll_update AFTER UPDATE OF gzguid, a1 ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a29_payroll_delete AFTER DELETE ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a19_payroll_insert AFTER INSERT ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale) AND EXISTS (SELECT 1 FROM t05a29 WHERE gzguid = NEW.gzguid);
END;
CREATE TRIGGER t05a19_payroll_update AFTER UPDATE OF gzguid, jsrdm ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a19_payroll_delete AFTER DELETE ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale) AND EXISTS (SELECT 1 FROM t05a29 WHERE gzguid = OLD.gzguid);
END;

-- A salary payment line moved to another employee.
CREATE TRIGGER t05a27_payroll_update AFTER UPDATE OF zydm ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t05a26 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
