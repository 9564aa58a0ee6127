-- The receipt's list of a customer's open items reads every receivable item
-- of the customer (the lines of its sales documents, its receivable
-- adjustments and opening entries) with what receipts allocated to it, to
-- keep the ones still open. What each item received was summed from the
-- receipt allocations found by the item's document number and key: for a
-- customer with twenty thousand items those searches by text key cost more
-- than the rest of the list.
--
-- Each item's allocations (discount and amount received added up) are now
-- kept in receivable_item_sums by the item's document number, source (0 a
-- sales line, 1 an adjustment, 2 an opening entry) and row id, worked out
-- by the view receivable_item_sums_due with the same subquery the list ran,
-- so that the same values are read. Kept by document number, a sales
-- document's lines and their sums are read together from the customer's
-- heads, in place of the lines' own index. The items' triggers keep them
-- when an item is added, removed, or its document number or key changes;
-- the allocations' triggers when an allocation is added, removed, moved to
-- another item or its amounts change.
CREATE TABLE receivable_item_sums (
    djbh      TEXT NOT NULL COLLATE NOCASE,  -- the item's document number, '' for none
    source    INTEGER NOT NULL,  -- 0 a sales line (t03a02), 1 an adjustment (t03a07), 2 an opening (t01a18)
    id        INTEGER NOT NULL,  -- the item's row id in its table
    received  REAL NOT NULL,     -- its allocations' discounts (t03a05.a2) and amounts (a3) added up
    PRIMARY KEY (djbh, source, id)
) WITHOUT ROWID;

CREATE VIEW receivable_item_sums_due AS
SELECT ifnull(b.djbh, '') AS djbh, 0 AS source, b.id, b.djbh AS itemdjbh, b.mxguid AS itemkey,
       (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = b.djbh AND r.xsmxguid = b.mxguid) AS received
FROM t03a02 b
UNION ALL
SELECT ifnull(j.djbh, ''), 1, j.id, j.djbh, j.mxguid,
       (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = j.djbh AND r.xsmxguid = j.mxguid)
FROM t03a07 j
UNION ALL
SELECT ifnull(o.djbh, ''), 2, o.id, o.djbh, o.jldm,
       (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = o.djbh AND r.xsmxguid = o.jldm)
FROM t01a18 o;

INSERT INTO receivable_item_sums (djbh, source, id, received)
SELECT djbh, source, id, received FROM receivable_item_sums_due ORDER BY djbh, source, id;

-- An item added, renumbered or given another key is worked out again by its
-- own row; one removed takes its sums with it.
CREATE TRIGGER t03a02_item_sums_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 0, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a02_item_sums_update AFTER UPDATE OF id, djbh, mxguid ON t03a02 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 0, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a02_item_sums_delete AFTER DELETE ON t03a02 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
END;

CREATE TRIGGER t03a07_item_sums_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 1, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a07_item_sums_update AFTER UPDATE OF id, djbh, mxguid ON t03a07 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 1, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.mxguid)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a07_item_sums_delete AFTER DELETE ON t03a07 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
END;

CREATE TRIGGER t01a18_item_sums_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 2, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.jldm)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t01a18_item_sums_update AFTER UPDATE OF id, djbh, jldm ON t01a18 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''), 2, NEW.id,
           (SELECT total(r.a2) + total(r.a3) FROM t03a05 r WHERE r.xsdjbh = NEW.djbh AND r.xsmxguid = NEW.jldm)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t01a18_item_sums_delete AFTER DELETE ON t01a18 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
END;

-- An allocation added, removed or changed works out again the items it
-- named before and after, found by their keys (each key names one row of
-- its table; the document number must match too).
CREATE TRIGGER t03a05_item_sums_insert AFTER INSERT ON t03a05 WHEN NEW.xsdjbh IS NOT NULL BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = NEW.xsmxguid AND itemdjbh = NEW.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a05_item_sums_update AFTER UPDATE OF xsdjbh, xsmxguid, a2, a3 ON t03a05 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due
    WHERE (itemkey = OLD.xsmxguid AND itemdjbh = OLD.xsdjbh) OR (itemkey = NEW.xsmxguid AND itemdjbh = NEW.xsdjbh)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
CREATE TRIGGER t03a05_item_sums_delete AFTER DELETE ON t03a05 WHEN OLD.xsdjbh IS NOT NULL BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = OLD.xsmxguid AND itemdjbh = OLD.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;
