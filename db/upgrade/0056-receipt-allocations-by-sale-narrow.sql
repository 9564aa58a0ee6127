-- The allocations by the item's document (t03a05_xsdjbh) carried the
-- item's key and both amounts, so that an item's received sum and a sale's
-- received and discount sums read the index alone: 84 MB on a five-year
-- book. Those sums are kept (receivable_item_sums, sales_head_sums) and
-- worked out again only for the item, sale or receipt a save touches, from
-- the few allocations of one sale; the index now holds the sale's number
-- alone (some 26 MB) and those allocations are read from the table.
--
-- The index gave the order the amounts were added up in: an item's by
-- discount then amount, a sale's by item key, discount, amount. A sum of
-- money in another order may differ in its last digit, so the views and
-- triggers that work the sums out put the amounts in that order
-- themselves before adding them up.
DROP VIEW receivable_item_sums_due;
CREATE VIEW receivable_item_sums_due AS
SELECT ifnull(b.djbh, '') AS djbh, 0 AS source, b.id, b.djbh AS itemdjbh, b.mxguid AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
            WHERE r.xsdjbh = b.djbh AND r.xsmxguid = b.mxguid ORDER BY r.a2, r.a3)) AS received
FROM t03a02 b
UNION ALL
SELECT ifnull(j.djbh, ''), 1, j.id, j.djbh, j.mxguid,
       (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
            WHERE r.xsdjbh = j.djbh AND r.xsmxguid = j.mxguid ORDER BY r.a2, r.a3))
FROM t03a07 j
UNION ALL
SELECT ifnull(o.djbh, ''), 2, o.id, o.djbh, o.jldm,
       (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
            WHERE r.xsdjbh = o.djbh AND r.xsmxguid = o.jldm ORDER BY r.a2, r.a3))
FROM t01a18 o;

DROP VIEW sales_head_sums_due;
CREATE VIEW sales_head_sums_due AS
SELECT h.id, h.djbh,
       (SELECT total(a3) FROM (SELECT r.a3 FROM t03a05 r WHERE r.xsdjbh = h.djbh
                                        ORDER BY r.xsmxguid, r.a2, r.a3)) AS received,
       (SELECT total(a2) FROM (SELECT r.a2 FROM t03a05 r WHERE r.xsdjbh = h.djbh
                                        ORDER BY r.xsmxguid, r.a2, r.a3)) AS discount,
       EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = h.djbh) AS lined
FROM t03a01 h;

DROP TRIGGER t01a18_item_sums_insert;
CREATE TRIGGER t01a18_item_sums_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 2, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.jldm ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP TRIGGER t01a18_item_sums_update;
CREATE TRIGGER t01a18_item_sums_update AFTER UPDATE OF id, djbh, jldm ON t01a18 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 2, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.jldm ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP TRIGGER t03a02_item_sums_insert;
CREATE TRIGGER t03a02_item_sums_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 0, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP TRIGGER t03a02_item_sums_update;
CREATE TRIGGER t03a02_item_sums_update AFTER UPDATE OF id, djbh, mxguid ON t03a02 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 0, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP TRIGGER t03a07_item_sums_insert;
CREATE TRIGGER t03a07_item_sums_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 1, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP TRIGGER t03a07_item_sums_update;
CREATE TRIGGER t03a07_item_sums_update AFTER UPDATE OF id, djbh, mxguid ON t03a07 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 1, NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT r.a2, r.a3 FROM t03a05 r
                   WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid ORDER BY r.a2, r.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

DROP INDEX t03a05_xsdjbh;
CREATE INDEX t03a05_xsdjbh ON t03a05 (xsdjbh);
