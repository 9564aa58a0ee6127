-- Stored daily counts of the box and lot list (BoxAndlotNO), so that a page
-- of the list over years counts its lines and places itself among them by
-- reading a few rows a day instead of every stock-movement line.
--
-- box_lot_day_totals holds, per document date (the head's value as stored),
-- type and warehouse (ckkhdm of the views), the number of lines of the
-- four tables of lines (n) and the sums of the quantities they receive (rk,
-- the positive sl) and issue (ck, the negative sl, unsigned). rk_low and
-- ck_low are what the stored sums leave out of the exact sums of the lines,
-- as in money_day_totals. The openings, few and dated 1900-01-01, are not
-- stored: the list counts them from their table. Whether a warehouse still
-- exists and a type has its row is asked when the list reads the rows; a
-- line without a type or warehouse, which the list never shows, is left out.
-- The rows of a day lie together, so a range of days is read in one pass.
--
-- The days of a month are rebuilt from the views whenever the month is
-- marked stale for the family 'boxlots' (analysis_totals_stale): by the
-- triggers below, when a head's date, number, type or warehouse, or a
-- line's head or quantity, is written, whoever writes it.
CREATE TABLE box_lot_day_totals (
    djdate    DATETIME NOT NULL,
    djtypebh  TEXT COLLATE NOCASE NOT NULL,
    ckkhdm    TEXT COLLATE NOCASE NOT NULL,
    n         INTEGER NOT NULL,
    rk        REAL NOT NULL,
    ck        REAL NOT NULL,
    rk_low    REAL NOT NULL,
    ck_low    REAL NOT NULL,
    PRIMARY KEY (djdate, djtypebh, ckkhdm)
) WITHOUT ROWID;

------------------------------------------------------------------ purchase receipts, returns and gifts
CREATE TRIGGER t02a01_boxlots_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t02a01_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t02a01_boxlots_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t02a02_boxlots_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t02a02_boxlots_update AFTER UPDATE OF djbh, a1 ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t02a02_boxlots_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;

------------------------------------------------------------------ stock transfers
CREATE TRIGGER t03a10_boxlots_insert AFTER INSERT ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a10_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a10_boxlots_delete AFTER DELETE ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a11_boxlots_insert AFTER INSERT ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a11_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a11_boxlots_delete AFTER DELETE ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;

------------------------------------------------------------------ sales and sales returns
CREATE TRIGGER t03a01_boxlots_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a01_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckkhdm ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a01_boxlots_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a02_boxlots_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a02_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a02_boxlots_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;

------------------------------------------------------------------ losses, overflows and adjustments
CREATE TRIGGER t03a12_boxlots_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a12_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a12_boxlots_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a13_boxlots_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a13_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
CREATE TRIGGER t03a13_boxlots_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM analysis_totals_stale WHERE family = 'boxlots');
END;
