-- The sales list counts and signs its totals over every sale and return of
-- its range that has a line. Each document's amount received and discount
-- were summed from the receipt allocations that settle it, searched by
-- document number three times for each document (received, discount and
-- what is still open), and its lines searched by number to see that it has
-- one: for a month of documents those searches cost more than the rest of
-- the list, and the page's order searched the lines again.
--
-- Each head's sums of its allocations, and whether it has a line, are now
-- kept in sales_head_sums by the head's row id, worked out by the view
-- sales_head_sums_due with the same subqueries the list ran, so that the
-- same values are read. The head's triggers keep them when a head is added,
-- removed or renumbered; the allocations' triggers when an allocation is
-- added, removed, moved to another document or its amounts change; the
-- lines' triggers when a line is added, removed or moved to another
-- document. The list finds them by the row id it already holds.
--
-- The list's range is read along t03a01_list, which holds every column of
-- the head its count, its sums and the order of a page by customer, date or
-- number read, so that none of them reads the heads' rows.
CREATE TABLE sales_head_sums (
    id        INTEGER PRIMARY KEY,  -- the head (t03a01.id)
    received  REAL NOT NULL,        -- its allocations' amounts received (t03a05.a3) added up
    discount  REAL NOT NULL,        -- their discounts (t03a05.a2) added up
    lined     INTEGER NOT NULL      -- 1 when a line (t03a02) belongs to it, else 0
);

CREATE INDEX t03a01_list ON t03a01 (djtypebh, djdate, khdm, djbh, a2, a3, a4, a5, a6);

CREATE VIEW sales_head_sums_due AS
SELECT h.id, h.djbh,
       (SELECT total(r.a3) FROM t03a05 r WHERE r.xsdjbh = h.djbh) AS received,
       (SELECT total(r.a2) FROM t03a05 r WHERE r.xsdjbh = h.djbh) AS discount,
       EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = h.djbh) AS lined
FROM t03a01 h;

INSERT INTO sales_head_sums (id, received, discount, lined)
SELECT id, received, discount, lined FROM sales_head_sums_due;

CREATE TRIGGER t03a01_sums_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET received = excluded.received, discount = excluded.discount,
                                       lined = excluded.lined;
END;
CREATE TRIGGER t03a01_sums_update AFTER UPDATE OF id, djbh ON t03a01 BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET received = excluded.received, discount = excluded.discount,
                                       lined = excluded.lined;
END;
CREATE TRIGGER t03a01_sums_delete AFTER DELETE ON t03a01 BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
END;

CREATE TRIGGER t03a05_head_sums_insert AFTER INSERT ON t03a05 WHEN NEW.xsdjbh IS NOT NULL BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = NEW.xsdjbh
        ON CONFLICT (id) DO UPDATE SET received = excluded.received, discount = excluded.discount,
                                       lined = excluded.lined;
END;
CREATE TRIGGER t03a05_head_sums_update AFTER UPDATE OF xsdjbh, a2, a3 ON t03a05 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh IN (OLD.xsdjbh, NEW.xsdjbh)
        ON CONFLICT (id) DO UPDATE SET received = excluded.received, discount = excluded.discount,
                                       lined = excluded.lined;
END;
CREATE TRIGGER t03a05_head_sums_delete AFTER DELETE ON t03a05 WHEN OLD.xsdjbh IS NOT NULL BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = OLD.xsdjbh
        ON CONFLICT (id) DO UPDATE SET received = excluded.received, discount = excluded.discount,
                                       lined = excluded.lined;
END;

-- A line added marks its head lined (a sale's save adds many: each only
-- looks its head up); a line removed or moved looks again whether its
-- document still has one.
CREATE TRIGGER t03a02_head_sums_insert AFTER INSERT ON t03a02 WHEN NEW.djbh IS NOT NULL BEGIN
    UPDATE sales_head_sums SET lined = 1
    WHERE id = (SELECT h.id FROM t03a01 h WHERE h.djbh = NEW.djbh) AND lined = 0;
END;
CREATE TRIGGER t03a02_head_sums_update AFTER UPDATE OF djbh ON t03a02 BEGIN
    UPDATE sales_head_sums
    SET lined = EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = (SELECT h.djbh FROM t03a01 h WHERE h.id = sales_head_sums.id))
    WHERE id IN (SELECT h.id FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh));
END;
CREATE TRIGGER t03a02_head_sums_delete AFTER DELETE ON t03a02 WHEN OLD.djbh IS NOT NULL BEGIN
    UPDATE sales_head_sums SET lined = EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = OLD.djbh)
    WHERE id = (SELECT h.id FROM t03a01 h WHERE h.djbh = OLD.djbh);
END;
