-- The purchase list counts and signs its totals over every receipt and
-- return of its range along the heads' index on type and date. Each
-- document's paid, discount and unpaid amounts were found row by row in the
-- payments' sums by document number and worked out from them and the head's
-- amounts paid at entry: for a year of documents that search and those
-- sums cost more than reading the index itself.
--
-- Each head now keeps the three amounts as the list shows them (paid_sum,
-- discount_sum, unpaid), worked out by the view purchase_head_payments the
-- same way the list worked them out, so the same values are summed in the
-- same order. The head's triggers keep them when the head is added or its
-- number, amounts or money account change; the payments' sums' triggers
-- when a document's payments change. The index on type and date holds them
-- too, so that the list's count and totals read the index alone.
ALTER TABLE t02a01 ADD COLUMN paid_sum REAL DEFAULT 0;      -- paid: payments and at entry
ALTER TABLE t02a01 ADD COLUMN discount_sum REAL DEFAULT 0;  -- discount: payments and at entry
ALTER TABLE t02a01 ADD COLUMN unpaid REAL DEFAULT 0;        -- amount less both

CREATE VIEW purchase_head_payments AS
SELECT d.id, d.djbh,
       d.paid + d.paidAtEntry AS paid_sum, d.discount + d.discountAtEntry AS discount_sum,
       ifnull(d.a4, 0) - d.paid - d.paidAtEntry - d.discount - d.discountAtEntry AS unpaid
FROM (SELECT h.id, h.djbh, h.a4,
             ifnull(s.paid, 0.0) AS paid, ifnull(s.discount, 0.0) AS discount,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a5, 0) ELSE 0 END AS paidAtEntry,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a11, 0) ELSE 0 END AS discountAtEntry
      FROM t02a01 h LEFT JOIN purchase_payment_sums s ON s.djbh = h.djbh) d;

UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
    (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = t02a01.id);

CREATE TRIGGER t02a01_payments_insert AFTER INSERT ON t02a01 BEGIN
    UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
        (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = NEW.id)
    WHERE id = NEW.id;
END;
CREATE TRIGGER t02a01_payments_update AFTER UPDATE OF djbh, a4, a5, a11, kmdm ON t02a01 BEGIN
    UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
        (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = NEW.id)
    WHERE id = NEW.id;
END;
CREATE TRIGGER purchase_payment_sums_heads_insert AFTER INSERT ON purchase_payment_sums BEGIN
    UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
        (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = t02a01.id)
    WHERE djbh = NEW.djbh;
END;
CREATE TRIGGER purchase_payment_sums_heads_update AFTER UPDATE ON purchase_payment_sums BEGIN
    UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
        (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = t02a01.id)
    WHERE djbh IN (OLD.djbh, NEW.djbh);
END;
CREATE TRIGGER purchase_payment_sums_heads_delete AFTER DELETE ON purchase_payment_sums BEGIN
    UPDATE t02a01 SET (paid_sum, discount_sum, unpaid) =
        (SELECT p.paid_sum, p.discount_sum, p.unpaid FROM purchase_head_payments p WHERE p.id = t02a01.id)
    WHERE djbh = OLD.djbh;
END;

DROP VIEW PurchaseDocumentRows;
CREATE VIEW PurchaseDocumentRows AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.gysdm, h.spdm, h.a1, h.a2, h.a4, h.a7, h.a8, h.a9,
       h.paid_sum AS yifukuan, h.discount_sum AS youhui, h.unpaid AS nopay
FROM t02a01 h
WHERE h.djtypebh IN ('101', '102');

DROP INDEX t02a01_type_date;
CREATE INDEX t02a01_type_date ON t02a01
    (djtypebh, djdate, id, djbh, gysdm, kmdm, a2, a4, a5, a8, a11, paid_sum, discount_sum, unpaid);
