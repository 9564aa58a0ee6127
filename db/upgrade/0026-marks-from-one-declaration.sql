-- The mark triggers of the purchase receipts (t02a01, their lines t02a02,
-- their payments t02a03), the stock transfers (t03a10, lines t03a11) and
-- the stock adjustments (t03a12, lines t03a13) are made from the watches
-- the family table declares (base/book/mark_triggers.h, printed by
-- orvo-mark-triggers): one trigger per table and event in place of one per
-- family, the update's statements each marking only when a column of its
-- own watch changed. They mark what the triggers they replace marked. The
-- purchase payment sums stay as they are: they are no marks.
DROP TRIGGER t02a01_boxlots_delete;
DROP TRIGGER t02a01_boxlots_insert;
DROP TRIGGER t02a01_boxlots_update;
DROP TRIGGER t02a01_expense_delete;
DROP TRIGGER t02a01_expense_insert;
DROP TRIGGER t02a01_expense_update;
DROP TRIGGER t02a01_purchases_delete;
DROP TRIGGER t02a01_purchases_insert;
DROP TRIGGER t02a01_purchases_update;
DROP TRIGGER t02a01_totals_delete;
DROP TRIGGER t02a01_totals_insert;
DROP TRIGGER t02a01_totals_update;
DROP TRIGGER t02a02_boxlots_delete;
DROP TRIGGER t02a02_boxlots_update;
DROP TRIGGER t02a02_head_marks_insert;
DROP TRIGGER t02a02_profit_update;
DROP TRIGGER t02a02_purchases_delete;
DROP TRIGGER t02a02_purchases_update;
DROP TRIGGER t02a02_totals_delete;
DROP TRIGGER t02a02_totals_update;
DROP TRIGGER t02a03_totals_delete;
DROP TRIGGER t02a03_totals_insert;
DROP TRIGGER t02a03_totals_update;
DROP TRIGGER t03a10_boxlots_delete;
DROP TRIGGER t03a10_boxlots_insert;
DROP TRIGGER t03a10_boxlots_update;
DROP TRIGGER t03a11_boxlots_delete;
DROP TRIGGER t03a11_boxlots_insert;
DROP TRIGGER t03a11_boxlots_update;
DROP TRIGGER t03a12_boxlots_delete;
DROP TRIGGER t03a12_boxlots_insert;
DROP TRIGGER t03a12_boxlots_update;
DROP TRIGGER t03a12_totals_delete;
DROP TRIGGER t03a12_totals_insert;
DROP TRIGGER t03a12_totals_update;
DROP TRIGGER t03a13_boxlots_delete;
DROP TRIGGER t03a13_boxlots_update;
DROP TRIGGER t03a13_head_marks_insert;
DROP TRIGGER t03a13_totals_delete;
DROP TRIGGER t03a13_totals_update;

CREATE TRIGGER marks_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm, ckdm, gysdm ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY
        OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY
        OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY
        OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY
        OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY
        OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.sfkdate, 1, 10) AS m
        UNION SELECT substr(NEW.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY
        OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY
        OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY
        OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY
        OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY
        OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh
        UNION SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a02_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a02_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8, spdm ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY
        OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY
        OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY
        OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY
        OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY
        OR NEW.a7 IS NOT OLD.a7 COLLATE BINARY
        OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY
        OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a02_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a03_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a03_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (
        SELECT substr(OLD.fkdate, 1, 10) AS m
        UNION SELECT substr(NEW.fkdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY
        OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY
        OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY
        OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a03_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_insert AFTER INSERT ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_delete AFTER DELETE ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_insert AFTER INSERT ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_update AFTER UPDATE OF djbh, a1 ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = OLD.djbh
        UNION SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_delete AFTER DELETE ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a12_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m
        UNION SELECT substr(NEW.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY
        OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY
        OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY
        OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY
        OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY
        OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY
        OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY
        OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
