-- The sums the book keeps by triggers are made from one declaration each
-- (base/book/kept_sums.h, printed by orvo-kept-sums): the table that keeps
-- it and its key, the rows it is kept for or summed from with each
-- column's value, and the columns whose change moves it. From it come the
-- view of what the kept rows should hold (<table>_due; for a head's totals
-- of its lines kept on the head, <head>_sums_due) and one trigger per
-- watched table and event, named sums_<table>_<event>, in place of one per
-- sum and table; a receipt's count of items, which a change of an item
-- moves only when allocation lines name it, has triggers of its own that
-- look for such lines first (sums_<table>_<event>_t03a04). An update works
-- a sum out again only when a column its own declaration watches changed
-- (not whenever a statement names one).
--
-- The kept rows are what the replaced triggers kept, and are not worked
-- out again here. The views give the rows the replaced ones gave (the
-- purchase heads' amounts, once purchase_head_payments, are now
-- purchase_head_amounts_due); the purchase payment sums, the tax
-- deductions' units and the commission days have a view of their own now.
-- A paid document's payment sums now go when its last payment goes, as a
-- commission day goes with its last entry: the rows documents kept at
-- nothing after their last payment went are removed (their readers take
-- no row as nothing).
DROP TRIGGER purchase_payment_sums_amounts_delete;
DROP TRIGGER purchase_payment_sums_amounts_insert;
DROP TRIGGER purchase_payment_sums_amounts_update;
DROP TRIGGER t01a18_heads_delete;
DROP TRIGGER t01a18_heads_insert;
DROP TRIGGER t01a18_heads_update;
DROP TRIGGER t01a18_item_sums_delete;
DROP TRIGGER t01a18_item_sums_insert;
DROP TRIGGER t01a18_item_sums_update;
DROP TRIGGER t02a01_amounts_delete;
DROP TRIGGER t02a01_amounts_insert;
DROP TRIGGER t02a01_amounts_update;
DROP TRIGGER t02a03_payment_sums_delete;
DROP TRIGGER t02a03_payment_sums_insert;
DROP TRIGGER t02a03_payment_sums_update;
DROP TRIGGER t03a01_sums_delete;
DROP TRIGGER t03a01_sums_insert;
DROP TRIGGER t03a01_sums_update;
DROP TRIGGER t03a02_head_sums_delete;
DROP TRIGGER t03a02_head_sums_insert;
DROP TRIGGER t03a02_head_sums_update;
DROP TRIGGER t03a02_heads_delete;
DROP TRIGGER t03a02_heads_insert;
DROP TRIGGER t03a02_heads_update;
DROP TRIGGER t03a02_item_sums_delete;
DROP TRIGGER t03a02_item_sums_insert;
DROP TRIGGER t03a02_item_sums_update;
DROP TRIGGER t03a04_heads_insert;
DROP TRIGGER t03a04_heads_update;
DROP TRIGGER t03a05_head_sums_delete;
DROP TRIGGER t03a05_head_sums_insert;
DROP TRIGGER t03a05_head_sums_update;
DROP TRIGGER t03a05_heads_delete;
DROP TRIGGER t03a05_heads_insert;
DROP TRIGGER t03a05_heads_update;
DROP TRIGGER t03a05_item_sums_delete;
DROP TRIGGER t03a05_item_sums_insert;
DROP TRIGGER t03a05_item_sums_update;
DROP TRIGGER t03a07_heads_delete;
DROP TRIGGER t03a07_heads_insert;
DROP TRIGGER t03a07_heads_update;
DROP TRIGGER t03a07_item_sums_delete;
DROP TRIGGER t03a07_item_sums_insert;
DROP TRIGGER t03a07_item_sums_update;
DROP TRIGGER t03a12_sums_delete;
DROP TRIGGER t03a12_sums_insert;
DROP TRIGGER t03a12_sums_update;
DROP TRIGGER t03a13_head_sums_delete;
DROP TRIGGER t03a13_head_sums_insert;
DROP TRIGGER t03a13_head_sums_update;
DROP TRIGGER t04a01_units_delete;
DROP TRIGGER t04a01_units_insert;
DROP TRIGGER t04a01_units_update;
DROP TRIGGER t04a03_units_delete;
DROP TRIGGER t04a03_units_insert;
DROP TRIGGER t04a03_units_update;
DROP TRIGGER t05a01_heads_insert;
DROP TRIGGER t05a01_heads_update;
DROP TRIGGER t05a02_heads_delete;
DROP TRIGGER t05a02_heads_insert;
DROP TRIGGER t05a02_heads_update;
DROP TRIGGER t05a21_commission_days_delete;
DROP TRIGGER t05a21_commission_days_insert;
DROP TRIGGER t05a21_commission_days_update;
DROP TRIGGER t05a28_commission_days_delete;
DROP TRIGGER t05a28_commission_days_insert;
DROP TRIGGER t05a28_commission_days_update;

DROP VIEW sales_head_sums_due;
DROP VIEW receivable_item_sums_due;
DROP VIEW loss_head_sums_due;
DROP VIEW purchase_head_payments;

DELETE FROM purchase_payment_sums
WHERE NOT EXISTS (SELECT 1 FROM t02a03 p WHERE p.djbh = purchase_payment_sums.djbh);

CREATE VIEW sales_head_sums_due AS
SELECT t03a01.id AS id,
       t03a01.djbh AS djbh,
       (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a01.djbh ORDER BY a.xsmxguid, a.a2, a.a3)) AS received,
       (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = t03a01.djbh ORDER BY a.xsmxguid, a.a2, a.a3)) AS discount,
       EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = t03a01.djbh) AS lined
FROM t03a01;

CREATE VIEW receivable_item_sums_due AS
SELECT ifnull(t03a02.djbh, '') AS djbh,
       0 AS source,
       t03a02.id AS id,
       t03a02.djbh AS itemdjbh,
       t03a02.mxguid AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a02.djbh AND a.xsmxguid = t03a02.mxguid ORDER BY a.a2, a.a3)) AS received
FROM t03a02
UNION ALL
SELECT ifnull(t03a07.djbh, '') AS djbh,
       1 AS source,
       t03a07.id AS id,
       t03a07.djbh AS itemdjbh,
       t03a07.mxguid AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a07.djbh AND a.xsmxguid = t03a07.mxguid ORDER BY a.a2, a.a3)) AS received
FROM t03a07
UNION ALL
SELECT ifnull(t01a18.djbh, '') AS djbh,
       2 AS source,
       t01a18.id AS id,
       t01a18.djbh AS itemdjbh,
       t01a18.jldm AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t01a18.djbh AND a.xsmxguid = t01a18.jldm ORDER BY a.a2, a.a3)) AS received
FROM t01a18;

CREATE VIEW loss_head_sums_due AS
SELECT t03a12.id AS id,
       t03a12.djbh AS djbh,
       (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = t03a12.djbh) AS sl,
       (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = t03a12.djbh) AS je
FROM t03a12;

CREATE VIEW purchase_payment_sums_due AS
SELECT t02a03.djbh AS djbh,
       total(t02a03.a2) AS paid,
       total(t02a03.a1) AS discount
FROM t02a03
WHERE t02a03.djbh IS NOT NULL
GROUP BY t02a03.djbh;

CREATE VIEW purchase_head_amounts_due AS
SELECT t02a01.id AS id,
       t02a01.djbh AS djbh,
       ifnull(s.paid, 0.0) + CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a5, 0) ELSE 0 END AS paid_sum,
       ifnull(s.discount, 0.0) + CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a11, 0) ELSE 0 END AS discount_sum,
       ifnull(t02a01.a4, 0) - ifnull(s.paid, 0.0) - CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a5, 0) ELSE 0 END - ifnull(s.discount, 0.0) - CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a11, 0) ELSE 0 END AS unpaid
FROM t02a01 LEFT JOIN purchase_payment_sums s ON s.djbh = t02a01.djbh;

CREATE VIEW tax_deduction_units_due AS
SELECT t04a03.id AS id,
       (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = t04a03.djbh) AS kpdwdm,
       substr(t04a03.dkdate, 1, 10) AS day,
       t04a03.djbh AS djbh
FROM t04a03
WHERE t04a03.dkdate <> '';

CREATE VIEW commission_day_totals_due AS
SELECT day, count(*) AS n, total(je) AS je, 0.0 AS je_low
FROM (SELECT t05a21.djdate AS day,
             CASE WHEN ifnull(t05a21.a1, 0) < 0 THEN 0 - abs(ifnull(t05a21.a1, 0)) ELSE abs(ifnull(t05a21.a1, 0)) END AS je
      FROM t05a21
      WHERE t05a21.djdate IS NOT NULL
      UNION ALL
      SELECT t05a28.djdate AS day,
             ifnull(CASE WHEN t05a28.tzlx = '0' THEN t05a28.a1 ELSE 0 - t05a28.a1 END, 0.0) AS je
      FROM t05a28
      WHERE t05a28.djdate IS NOT NULL)
GROUP BY day;

CREATE VIEW t03a04_sums_due AS
SELECT t03a04.id AS id,
       t03a04.djbh AS djbh,
       (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh) AS yh,
       (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh) AS je,
       (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh) AS items
FROM t03a04;

CREATE VIEW t05a01_sums_due AS
SELECT t05a01.id AS id,
       t05a01.djbh AS djbh,
       (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) AS je
FROM t05a01;

CREATE TRIGGER sums_purchase_payment_sums_insert AFTER INSERT ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_purchase_payment_sums_update AFTER UPDATE OF djbh, paid, discount ON purchase_payment_sums
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.paid IS NOT OLD.paid COLLATE BINARY OR
     NEW.discount IS NOT OLD.discount COLLATE BINARY BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE (djbh = OLD.djbh)
         OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_purchase_payment_sums_delete AFTER DELETE ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t01a18_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           2,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.jldm ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t01a18_insert_t03a04 AFTER INSERT ON t01a18
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.jldm) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.jldm);
END;

CREATE TRIGGER sums_t01a18_update AFTER UPDATE OF id, djbh, jldm ON t01a18
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.jldm IS NOT OLD.jldm COLLATE BINARY BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           2,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.jldm ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t01a18_update_t03a04 AFTER UPDATE OF djbh, jldm ON t01a18
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.jldm IS NOT OLD.jldm COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.jldm) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.jldm)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.jldm))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.jldm));
END;

CREATE TRIGGER sums_t01a18_delete AFTER DELETE ON t01a18 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
END;

CREATE TRIGGER sums_t01a18_delete_t03a04 AFTER DELETE ON t01a18
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.jldm) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.jldm);
END;

CREATE TRIGGER sums_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t02a01_update AFTER UPDATE OF id, djbh, a4, a5, a11, kmdm ON t02a01
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t02a03_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = NEW.djbh)
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
END;

CREATE TRIGGER sums_t02a03_update AFTER UPDATE OF djbh, a1, a2 ON t02a03
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND ((t02a03.djbh = OLD.djbh) OR (t02a03.djbh = NEW.djbh))
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
    DELETE FROM purchase_payment_sums WHERE djbh = OLD.djbh
         AND NOT EXISTS (SELECT 1 FROM t02a03 WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh));
END;

CREATE TRIGGER sums_t02a03_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh)
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
    DELETE FROM purchase_payment_sums WHERE djbh = OLD.djbh
         AND NOT EXISTS (SELECT 1 FROM t02a03 WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh));
END;

CREATE TRIGGER sums_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT NEW.id,
           (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
END;

CREATE TRIGGER sums_t03a01_update AFTER UPDATE OF id, djbh ON t03a01
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT NEW.id,
           (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
END;

CREATE TRIGGER sums_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           0,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a02_insert_t03a04 AFTER INSERT ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;

CREATE TRIGGER sums_t03a02_update AFTER UPDATE OF djbh, id, mxguid ON t03a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.id IS NOT OLD.id COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE ((djbh = OLD.djbh)
         OR (djbh = NEW.djbh)) AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           0,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a02_update_t03a04 AFTER UPDATE OF djbh, mxguid ON t03a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid));
END;

CREATE TRIGGER sums_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
END;

CREATE TRIGGER sums_t03a02_delete_t03a04 AFTER DELETE ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;

CREATE TRIGGER sums_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t03a04_update AFTER UPDATE OF djbh ON t03a04
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = NEW.xsdjbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = NEW.xsmxguid
         AND itemdjbh = NEW.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = NEW.djbh;
END;

CREATE TRIGGER sums_t03a05_update AFTER UPDATE OF xsdjbh, a2, a3, xsmxguid, djbh ON t03a05
WHEN NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE ((djbh = OLD.xsdjbh)
         OR (djbh = NEW.xsdjbh)) AND (NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY
         OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE ((itemkey = OLD.xsmxguid
         AND itemdjbh = OLD.xsdjbh) OR (itemkey = NEW.xsmxguid AND itemdjbh = NEW.xsdjbh))
         AND (NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY
         OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh);
END;

CREATE TRIGGER sums_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = OLD.xsdjbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = OLD.xsmxguid
         AND itemdjbh = OLD.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = OLD.djbh;
END;

CREATE TRIGGER sums_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           1,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a07_insert_t03a04 AFTER INSERT ON t03a07
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;

CREATE TRIGGER sums_t03a07_update AFTER UPDATE OF id, djbh, mxguid ON t03a07
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           1,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a07_update_t03a04 AFTER UPDATE OF djbh, mxguid ON t03a07
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid));
END;

CREATE TRIGGER sums_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
END;

CREATE TRIGGER sums_t03a07_delete_t03a04 AFTER DELETE ON t03a07
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;

CREATE TRIGGER sums_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT NEW.id,
           (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = NEW.djbh),
           (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a12_update AFTER UPDATE OF id, djbh ON t03a12
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT NEW.id,
           (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = NEW.djbh),
           (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a13_update AFTER UPDATE OF djbh, a1, a2 ON t03a13
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t04a01_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a01_update AFTER UPDATE OF djbh, kpdwdm ON t04a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a01_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a03_insert AFTER INSERT ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = NEW.id;
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id,
           (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh),
           substr(NEW.dkdate, 1, 10)
        WHERE NEW.dkdate <> ''
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a03_update AFTER UPDATE OF id, djbh, dkdate ON t04a03
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY BEGIN
    DELETE FROM tax_deduction_units WHERE (id = OLD.id) OR (id = NEW.id);
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id,
           (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh),
           substr(NEW.dkdate, 1, 10)
        WHERE NEW.dkdate <> ''
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a03_delete AFTER DELETE ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t05a01_insert AFTER INSERT ON t05a01 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t05a01_update AFTER UPDATE OF djbh ON t05a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t05a02_insert AFTER INSERT ON t05a02 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE djbh = NEW.djbh;
END;

CREATE TRIGGER sums_t05a02_update AFTER UPDATE OF djbh, a1 ON t05a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh);
END;

CREATE TRIGGER sums_t05a02_delete AFTER DELETE ON t05a02 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE djbh = OLD.djbh;
END;

CREATE TRIGGER sums_t05a21_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1, CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;

CREATE TRIGGER sums_t05a21_update AFTER UPDATE OF djdate, a1 ON t05a21
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1, CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a21_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE OLD.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a28_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;

CREATE TRIGGER sums_t05a28_update AFTER UPDATE OF djdate, tzlx, a1 ON t05a28
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a28_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE OLD.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;
