-- Each paid document's payments summed (paid a2, discount a1), kept by the
-- payments' triggers: the purchase list's sums over a year of documents read
-- one row per document instead of summing its payments four times over
-- (the view's paid and discount are each named twice by its columns).
-- The opening entries' view reads them too.
-- A document's sums are those of all its payments, summed again from them on
-- every write, in the order the payments' index keeps, as the view summed
-- them.
CREATE TABLE purchase_payment_sums (
    djbh      TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    paid      REAL NOT NULL,
    discount  REAL NOT NULL
) WITHOUT ROWID;

INSERT INTO purchase_payment_sums (djbh, paid, discount)
SELECT djbh, total(a2), total(a1) FROM t02a03 WHERE djbh IS NOT NULL GROUP BY djbh;

CREATE TRIGGER t02a03_payment_sums_insert AFTER INSERT ON t02a03 WHEN NEW.djbh IS NOT NULL BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount) SELECT NEW.djbh, (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = NEW.djbh), (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = NEW.djbh) WHERE true ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
END;
CREATE TRIGGER t02a03_payment_sums_update AFTER UPDATE OF djbh, a1, a2 ON t02a03 BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount) SELECT OLD.djbh, (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = OLD.djbh), (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = OLD.djbh) WHERE OLD.djbh IS NOT NULL ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
    INSERT INTO purchase_payment_sums (djbh, paid, discount) SELECT NEW.djbh, (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = NEW.djbh), (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = NEW.djbh) WHERE NEW.djbh IS NOT NULL ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
END;
CREATE TRIGGER t02a03_payment_sums_delete AFTER DELETE ON t02a03 WHEN OLD.djbh IS NOT NULL BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount) SELECT OLD.djbh, (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = OLD.djbh), (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = OLD.djbh) WHERE true ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
END;

-- The opening entries' payments are read the same way.
DROP VIEW PayableOpeningRows;
CREATE VIEW PayableOpeningRows AS
SELECT 0 - e.id AS id, e.djbh, '003' AS djtypebh, e.djdate, e.gysdm, e.spdm, e.a1, e.a2, e.a4,
       CASE WHEN e.a8 > 0 THEN 1 ELSE 0 END AS a7, e.a8, NULL AS a9,
       e.paid AS yifukuan, e.discount AS youhui, e.a4 - e.paid - e.discount AS nopay
FROM (SELECT o.id, o.djbh, o.a6 AS djdate, o.gysdm, o.spdm, o.spdm || '\' AS a1, o.a5 AS a2,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) AS a4,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) - ifnull(o.a8, 0) * ifnull(o.a9, 0) AS a8,
             ifnull(s.paid, 0.0) AS paid, ifnull(s.discount, 0.0) AS discount
      FROM t01a19 o LEFT JOIN purchase_payment_sums s ON s.djbh = o.djbh) e;

DROP VIEW PurchaseDocumentRows;
CREATE VIEW PurchaseDocumentRows AS
SELECT d.id, d.djbh, d.djtypebh, d.djdate, d.gysdm, d.spdm, d.a1, d.a2, d.a4, d.a7, d.a8, d.a9,
       d.paid + d.paidAtEntry AS yifukuan, d.discount + d.discountAtEntry AS youhui,
       ifnull(d.a4, 0) - d.paid - d.paidAtEntry - d.discount - d.discountAtEntry AS nopay
FROM (SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.gysdm, h.spdm, h.a1, h.a2, h.a4, h.a7, h.a8, h.a9,
             ifnull(s.paid, 0.0) AS paid, ifnull(s.discount, 0.0) AS discount,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a5, 0) ELSE 0 END AS paidAtEntry,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a11, 0) ELSE 0 END AS discountAtEntry
      FROM t02a01 h LEFT JOIN purchase_payment_sums s ON s.djbh = h.djbh
      WHERE h.djtypebh IN ('101', '102')) d;
