-- The unit costs' marks are made from the declaration as the documents'
-- are (base/book/mark_triggers.h, printed by orvo-mark-triggers): the
-- ledger's watch of t01a29 marks the month of its cost legs
-- (month_costs_stale), and the unit cost watch marks, for each family
-- whose totals carry costs, the product's month with the cost it had
-- before the change (cost_stale_products). They mark what the hand-written
-- triggers they replace marked; a change of a product code's letter case
-- alone now marks too, as a change of any watched column does.
DROP TRIGGER t01a29_totals_delete;
DROP TRIGGER t01a29_totals_insert;
DROP TRIGGER t01a29_totals_update;

CREATE TRIGGER marks_t01a29_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_update AFTER UPDATE OF spdm, months, cb ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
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
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;
