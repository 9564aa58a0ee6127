-- A document type changed on a tax payment, a fund transfer, an other
-- income, a type-904 voucher or a salary payment moves its money legs to
-- another type in the fund detail by type (money_day_totals): the update
-- triggers of those heads watch djtypebh too, as the other heads' do.
DROP TRIGGER t04a15_totals_update;
CREATE TRIGGER t04a15_totals_update AFTER UPDATE OF djdate, djtypebh, a1, kmdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a05_totals_update;
CREATE TRIGGER t05a05_totals_update AFTER UPDATE OF djdate, djtypebh, a1, inkmdm, outkmdm ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a06_totals_update;
CREATE TRIGGER t05a06_totals_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a08_totals_update;
CREATE TRIGGER t05a08_totals_update AFTER UPDATE OF djdate, djtypebh, djbh ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a26_totals_update;
CREATE TRIGGER t05a26_totals_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- A mark names a month: 'yyyy-mm', a day of it ('+' after it for the lines
-- of generated documents alone) or, for the ledger, '*' for every month. A
-- date a tool emptied names none, and the refresh read such a mark as one
-- before every month of its family: it took every other mark with it and
-- rebuilt nothing. Every table of marks refuses a mark that names no month
-- where it is written; the document's other dates are marked as before (an
-- update marks the old date as well as the new). The ledger's mark of a
-- date before the openings' month (an empty one) is that month's instead:
-- the tax and salary ledgers' openings month takes every earlier date, and
-- the ledger's rebuild of it marks theirs.
CREATE TRIGGER month_totals_stale_no_month BEFORE INSERT ON month_totals_stale
WHEN NOT (NEW.months = '*' OR (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12')) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE NEW.months < m ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;
CREATE TRIGGER purchase_days_stale_no_month BEFORE INSERT ON purchase_days_stale
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;
CREATE TRIGGER analysis_totals_stale_no_month BEFORE INSERT ON analysis_totals_stale
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;
CREATE TRIGGER expense_lines_stale_no_month BEFORE INSERT ON expense_lines_stale
WHEN NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.djdate, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;
CREATE TRIGGER month_costs_stale_no_month BEFORE INSERT ON month_costs_stale
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;
CREATE TRIGGER cost_stale_products_no_month BEFORE INSERT ON cost_stale_products
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;
