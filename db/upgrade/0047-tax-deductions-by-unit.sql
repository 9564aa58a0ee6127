-- The tax ledger of one invoicing unit found its dated input-tax deductions
-- by walking every input invoice of the unit, of every year, and looking up
-- each one's deductions, to keep the few of the range: the unit is on the
-- invoice, the day on the deduction, and no index can hold both.
--
-- Each deduction with a day now has a row in tax_deduction_units, by the
-- deduction's row id, with its invoice's unit and its day as the ledger
-- shows it; an index on unit and day finds a unit's deductions of a range,
-- one on day and unit those of every unit (which the expression index on
-- the deductions' day served before, and which nothing else reads). The view
-- of the dated deductions reads the unit and the day there and still takes
-- the invoice's type, number and amounts from the invoice itself, so that
-- it holds the same rows as before.
--
-- The deductions' triggers keep the row when a deduction is added, removed
-- or its row id, invoice or day change; the invoices' triggers keep the
-- unit when an invoice is added or removed or its number or unit change
-- (a deduction may be stored before its invoice). A deduction whose invoice
-- is missing has no unit, as the view has no row for it.
CREATE TABLE tax_deduction_units (
    id      INTEGER PRIMARY KEY,   -- the deduction (t04a03.id)
    kpdwdm  TEXT COLLATE NOCASE,   -- its invoice's unit (t04a01.kpdwdm)
    day     TEXT                   -- its day: substr(dkdate, 1, 10)
);

INSERT INTO tax_deduction_units (id, kpdwdm, day)
SELECT d.id, (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = d.djbh), substr(d.dkdate, 1, 10)
FROM t04a03 d WHERE d.dkdate <> '';

CREATE INDEX tax_deduction_units_unit_day ON tax_deduction_units (kpdwdm, day);
CREATE INDEX tax_deduction_units_day ON tax_deduction_units (day, kpdwdm);
DROP INDEX t04a03_day;

-- A row stored again under the same id (INSERT OR REPLACE) replaces what
-- the one it replaced left.
CREATE TRIGGER t04a03_units_insert AFTER INSERT ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = NEW.id;
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id, (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh), substr(NEW.dkdate, 1, 10)
    WHERE NEW.dkdate <> '';
END;
CREATE TRIGGER t04a03_units_update AFTER UPDATE OF id, djbh, dkdate ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id IN (OLD.id, NEW.id);
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id, (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh), substr(NEW.dkdate, 1, 10)
    WHERE NEW.dkdate <> '';
END;
CREATE TRIGGER t04a03_units_delete AFTER DELETE ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = OLD.id;
END;

-- The unit of every deduction of the invoice's old and new number, read
-- again from the invoices as they now are.
CREATE TRIGGER t04a01_units_insert AFTER INSERT ON t04a01 BEGIN
    UPDATE tax_deduction_units
    SET kpdwdm = (SELECT i.kpdwdm FROM t04a03 d JOIN t04a01 i ON i.djbh = d.djbh WHERE d.id = tax_deduction_units.id)
    WHERE id IN (SELECT d.id FROM t04a03 d WHERE d.djbh = NEW.djbh);
END;
CREATE TRIGGER t04a01_units_update AFTER UPDATE OF djbh, kpdwdm ON t04a01 BEGIN
    UPDATE tax_deduction_units
    SET kpdwdm = (SELECT i.kpdwdm FROM t04a03 d JOIN t04a01 i ON i.djbh = d.djbh WHERE d.id = tax_deduction_units.id)
    WHERE id IN (SELECT d.id FROM t04a03 d WHERE d.djbh IN (OLD.djbh, NEW.djbh));
END;
CREATE TRIGGER t04a01_units_delete AFTER DELETE ON t04a01 BEGIN
    UPDATE tax_deduction_units
    SET kpdwdm = (SELECT i.kpdwdm FROM t04a03 d JOIN t04a01 i ON i.djbh = d.djbh WHERE d.id = tax_deduction_units.id)
    WHERE id IN (SELECT d.id FROM t04a03 d WHERE d.djbh = OLD.djbh);
END;

DROP VIEW TaxDatedDeductionRows;
CREATE VIEW TaxDatedDeductionRows AS
SELECT k.day AS djdate, i.djtypebh, '进项抵扣' AS djname, i.fpbh, ifnull(i.a1, 0) AS fpje,
       0.0 AS xxsj, ifnull(d.a2, 0) AS dkje, 0.0 AS tzsj, 0.0 AS yjsj, 0.0 - ifnull(d.a2, 0) AS qcsj, i.a2 AS bz,
       i.djbh, k.kpdwdm
FROM tax_deduction_units k
JOIN t04a03 d ON d.id = k.id
JOIN t04a01 i ON i.djbh = d.djbh AND i.djtypebh = '801';

-- The row id, unit and day kept here are read by the tax totals' rebuild
-- through the view: their changes mark the months of the days, as the
-- watches declare them (made after the rows above, which move no total).
CREATE TRIGGER marks_tax_deduction_units_insert AFTER INSERT ON tax_deduction_units BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_tax_deduction_units_update AFTER UPDATE OF id, kpdwdm, day ON tax_deduction_units
WHEN (NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
     NEW.day IS NOT OLD.day COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.day, 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.id IS NOT OLD.id COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.day IS NOT OLD.day COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_tax_deduction_units_delete AFTER DELETE ON tax_deduction_units BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
