-- The days a purchase, its lines or a payment to a supplier changed are
-- marked apart from the other documents' days (purchase_days_stale instead
-- of month_totals_stale): they change the ledger and the analyses built
-- from purchases (profit, taxes, expenses), and none of the sales or
-- receivables totals, which read only the sales side's documents. A day
-- marked in both is rebuilt as any other day.
CREATE TABLE purchase_days_stale (
    months  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;
DROP TRIGGER t02a01_totals_delete;
CREATE TRIGGER t02a01_totals_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_totals_insert;
CREATE TRIGGER t02a01_totals_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_totals_update;
CREATE TRIGGER t02a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_delete;
CREATE TRIGGER t02a02_totals_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_insert;
CREATE TRIGGER t02a02_totals_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_update;
CREATE TRIGGER t02a02_totals_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8 ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_delete;
CREATE TRIGGER t02a03_totals_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_insert;
CREATE TRIGGER t02a03_totals_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_update;
CREATE TRIGGER t02a03_totals_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
