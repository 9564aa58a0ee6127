-- Stored monthly totals of the tax movements per invoicing unit, so that the
-- tax ledger's opening over years reads a few rows per unit and month
-- instead of every invoice, deduction and tax payment since the book began.
--
-- tax_month_totals holds, per month ('yyyy-mm' of the movement's date) and
-- invoicing unit, what ReceiptInvoice0414 (views_tax.sql) holds: qc the sum
-- of each movement's effect on the tax still to pay (qcsj), n the count of
-- movements. qc_low is what the stored sum leaves out of the exact sum of
-- the movements, as in money_day_totals. The month '1900-01' also holds
-- every movement dated before it. Like the totals of totals.sql it is a
-- cache of the view (family 'tax' of analysis_totals_stale), rebuilt for
-- every month marked stale.
CREATE TABLE tax_month_totals (
    months  TEXT NOT NULL,
    kpdwdm  TEXT COLLATE NOCASE,
    qc      REAL NOT NULL,
    qc_low  REAL NOT NULL,
    n       INTEGER NOT NULL
);
CREATE INDEX tax_month_totals_kpdwdm ON tax_month_totals (kpdwdm, months);
CREATE INDEX tax_month_totals_months ON tax_month_totals (months);

-- A movement marks the month of its date, one dated before '1900-01' that
-- month. An input invoice's deductions are dated on their own day, or on
-- the invoice's when they have none: a deduction marks both months, an
-- invoice its own and those of its deductions. An update marks the months
-- before and after it. Marks are written as in totals.sql: only when not
-- there yet. The triggers of totals.sql already mark an input invoice's
-- month when it is written and a tax payment's when it is written or its
-- date or amount changes.

-- Output invoices.
CREATE TRIGGER t04a11_tax_insert AFTER INSERT ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a11_tax_update AFTER UPDATE OF djdate, djtypebh, kpdwdm, a1, kpsl ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a11_tax_delete AFTER DELETE ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Input invoices: their own month and their deductions' days.
CREATE TRIGGER t04a01_tax_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh = NEW.djbh AND dkdate <> '') WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a01_tax_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1 ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh IN (OLD.djbh, NEW.djbh) AND dkdate <> '') WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a01_tax_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh = OLD.djbh AND dkdate <> '') WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Deductions: their day's month and their invoice's.
CREATE TRIGGER t04a03_tax_insert AFTER INSERT ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') AS m WHERE NEW.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh = NEW.djbh)
    WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a03_tax_update AFTER UPDATE OF djbh, dkdate, a2 ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> ''
                   UNION SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') WHERE NEW.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh IN (OLD.djbh, NEW.djbh))
    WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a03_tax_delete AFTER DELETE ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh = OLD.djbh)
    WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- Tax payments moved to another unit.
CREATE TRIGGER t04a15_tax_update AFTER UPDATE OF kpdwdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
