-- Stored monthly totals of the purchase receipts' lines per supplier and per
-- product, so that the purchase trends and comparisons over years read a
-- row per entity and month instead of every receipt line, in the order
-- they group them.
--
-- purchase_month_totals holds, per month ('yyyy-mm' of the receipt's
-- date), entity column ('gysdm' the receipt's supplier, 'spdm' the line's
-- product) and code, the sums of the lines' quantities (sl, a missing
-- quantity 0) and amounts (je, quantity times price, a missing one 0) of
-- the receipts (type 101) and their count. sl_low and je_low are what the
-- stored sums leave out of the exact sums of the lines, as in
-- money_day_totals. A month is rebuilt from the documents whenever it is
-- marked stale for the family 'purchases' (analysis_totals_stale): by the
-- triggers below, when a head's date, number, type or supplier, or a
-- line's head, product, quantity or price, is written, whoever writes it.
CREATE TABLE purchase_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    code      TEXT COLLATE NOCASE,
    sl        REAL NOT NULL,
    je        REAL NOT NULL,
    sl_low    REAL NOT NULL,
    je_low    REAL NOT NULL,
    n         INTEGER NOT NULL
);
CREATE INDEX purchase_month_totals_months ON purchase_month_totals (months);
-- The trends and comparisons read an entity's rows per code and month in
-- this order, from the index alone, so their grouping needs no sort.
CREATE INDEX purchase_month_totals_code
    ON purchase_month_totals (entity, code, months, sl, je, sl_low, je_low);

CREATE TRIGGER t02a01_purchases_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
CREATE TRIGGER t02a01_purchases_update AFTER UPDATE OF djdate, djbh, djtypebh, gysdm ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
CREATE TRIGGER t02a01_purchases_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
CREATE TRIGGER t02a02_purchases_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
CREATE TRIGGER t02a02_purchases_update AFTER UPDATE OF djbh, spdm, a1, a2 ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
CREATE TRIGGER t02a02_purchases_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'purchases');
END;
