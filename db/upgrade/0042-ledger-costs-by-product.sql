-- A changed unit cost also marks its product for the ledger's cost legs
-- (cost_stale_products under the name 'ledger', beside the month in
-- month_costs_stale): the legs of the days those products were sold or
-- returned on are valued again, not every day of the month. A cost run
-- from a back-dated document changes one product's cost in each later
-- month, which moves a few days of a month's thirty.
--
-- The mark triggers of the unit costs, as the watches make them
-- (orvo-mark-triggers).
DROP TRIGGER marks_t01a29_insert;
DROP TRIGGER marks_t01a29_update;
DROP TRIGGER marks_t01a29_delete;
CREATE TRIGGER marks_t01a29_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.months IS NOT OLD.months COLLATE BINARY OR
     NEW.cb IS NOT OLD.cb COLLATE BINARY) BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- A month already marked for its unit costs does not name the products
-- that changed: every product sold or returned in it is marked, so that the
-- month is valued whole.
INSERT INTO cost_stale_products (family, months, spdm, old_cb)
SELECT DISTINCT 'ledger', s.months, q.spdm, NULL FROM month_costs_stale s
JOIN sales_cost_quantities q ON q.djdate >= s.months AND q.djdate < s.months || '~'
WHERE q.spdm IS NOT NULL ON CONFLICT DO NOTHING;
