-- A product's mark of a changed unit cost keeps the unit cost the stored
-- sales and profit totals of its month were built with (old_cb; NULL: the
-- product had no cost row that month, and its lines cost nothing there).
-- The cost columns of a marked month then move by each line's quantity
-- times the change of its product's cost, read from the lines of the
-- changed products alone, instead of being summed again from every line of
-- every customer and salesman those products reach.
--
-- The first mark of a product and month holds: its cost is the one the
-- totals still hold, however often the cost changes before they are read.
-- A month rebuilt whole takes its marks with it.
ALTER TABLE cost_stale_products ADD COLUMN old_cb REAL;

-- A kept book's marks know no old cost: their months are rebuilt whole.
INSERT INTO analysis_totals_stale (family, months)
SELECT DISTINCT family, months FROM cost_stale_products WHERE true
ON CONFLICT DO NOTHING;
DELETE FROM cost_stale_products;

DROP TRIGGER t01a29_totals_insert;
DROP TRIGGER t01a29_totals_update;
DROP TRIGGER t01a29_totals_delete;
-- A new cost row's product had no cost that month (the key is unique; the
-- program writes the table by plain inserts and upserts, whose update of a
-- row already there is marked by the update trigger).
CREATE TRIGGER t01a29_totals_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT f, substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm, NULL FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE NEW.months IS NOT NULL AND NEW.spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER t01a29_totals_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN OLD.cb IS NOT NEW.cb OR OLD.spdm IS NOT NEW.spdm OR OLD.months IS NOT NEW.months BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    -- The row's old key held OLD.cb; its new key, when it moved, held none
    -- (the key is unique).
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT f, m, sp, c FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit'), (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS sp, OLD.cb AS c UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm, NULL WHERE OLD.spdm IS NOT NEW.spdm OR OLD.months IS NOT NEW.months) WHERE m IS NOT NULL AND sp IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER t01a29_totals_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT f, substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2), OLD.spdm, OLD.cb FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE OLD.months IS NOT NULL AND OLD.spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;
