-- The purchase list counts and signs its totals over every receipt and
-- return of its range along the heads' index on type and date. Each
-- document's paid, discount and unpaid amounts were found row by row in the
-- payments' sums by document number and worked out from them and the head's
-- amounts paid at entry: for a year of documents that search by text and
-- those sums cost more than reading the index itself.
--
-- Each head's three amounts, as the list shows them, are now kept in
-- purchase_head_amounts by the head's row id, worked out by the view
-- purchase_head_payments the same way the list worked them out, so that
-- the same values are summed. The head's triggers keep them when a head is
-- added, removed or its number, amounts or money account change; the
-- payments' sums' triggers when a document's payments change. The list's
-- view finds them by the row id, which its index on type and date holds.
CREATE TABLE purchase_head_amounts (
    id            INTEGER PRIMARY KEY,  -- the head (t02a01.id)
    paid_sum      REAL NOT NULL,        -- paid: payments and at entry
    discount_sum  REAL NOT NULL,        -- discount: payments and at entry
    unpaid        REAL NOT NULL         -- amount less both
);

CREATE VIEW purchase_head_payments AS
SELECT d.id, d.djbh,
       d.paid + d.paidAtEntry AS paid_sum, d.discount + d.discountAtEntry AS discount_sum,
       ifnull(d.a4, 0) - d.paid - d.paidAtEntry - d.discount - d.discountAtEntry AS unpaid
FROM (SELECT h.id, h.djbh, h.a4,
             ifnull(s.paid, 0.0) AS paid, ifnull(s.discount, 0.0) AS discount,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a5, 0) ELSE 0 END AS paidAtEntry,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a11, 0) ELSE 0 END AS discountAtEntry
      FROM t02a01 h LEFT JOIN purchase_payment_sums s ON s.djbh = h.djbh) d;

INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments;

CREATE TRIGGER t02a01_amounts_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum,
                                       unpaid = excluded.unpaid;
END;
CREATE TRIGGER t02a01_amounts_update AFTER UPDATE OF id, djbh, a4, a5, a11, kmdm ON t02a01 BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum,
                                       unpaid = excluded.unpaid;
END;
CREATE TRIGGER t02a01_amounts_delete AFTER DELETE ON t02a01 BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
END;
CREATE TRIGGER purchase_payment_sums_amounts_insert AFTER INSERT ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum,
                                       unpaid = excluded.unpaid;
END;
CREATE TRIGGER purchase_payment_sums_amounts_update AFTER UPDATE ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments WHERE djbh IN (OLD.djbh, NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum,
                                       unpaid = excluded.unpaid;
END;
CREATE TRIGGER purchase_payment_sums_amounts_delete AFTER DELETE ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_payments WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum,
                                       unpaid = excluded.unpaid;
END;

DROP VIEW PurchaseDocumentRows;
CREATE VIEW PurchaseDocumentRows AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.gysdm, h.spdm, h.a1, h.a2, h.a4, h.a7, h.a8, h.a9,
       x.paid_sum AS yifukuan, x.discount_sum AS youhui, x.unpaid AS nopay
FROM t02a01 h LEFT JOIN purchase_head_amounts x ON x.id = h.id
WHERE h.djtypebh IN ('101', '102');
