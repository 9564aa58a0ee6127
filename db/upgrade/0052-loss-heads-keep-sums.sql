-- The loss and overflow list counts and sums the quantity and amount of
-- every loss, overflow and gift of its range. The view SYGL worked out each
-- document's quantity and amount from its lines, searched by document
-- number, and the list's signed sums read each of them twice: over the
-- whole book the count alone cost more than the rest of the list.
--
-- Each head's sums of its lines are now kept in loss_head_sums by the head's
-- row id, worked out by the view loss_head_sums_due with the same subqueries
-- SYGL ran, so that the same values are read; SYGL reads them from there.
-- The head's triggers keep them when a head is added, removed or
-- renumbered; the lines' triggers when a line is added, removed, moved to
-- another document or its quantity or price changes.
CREATE TABLE loss_head_sums (
    id  INTEGER PRIMARY KEY,  -- the head (t03a12.id)
    sl  REAL NOT NULL,        -- its lines' quantities (t03a13.a1) added up
    je  REAL NOT NULL         -- their quantities times prices added up
);

CREATE VIEW loss_head_sums_due AS
SELECT h.id, h.djbh,
       (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = h.djbh) AS sl,
       (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = h.djbh) AS je
FROM t03a12 h;

INSERT INTO loss_head_sums (id, sl, je) SELECT id, sl, je FROM loss_head_sums_due;

DROP VIEW SYGL;
CREATE VIEW SYGL AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.ckdm, h.zydm, h.czydm, h.a1, h.a2, h.a3, h.a4, s.sl, s.je
FROM t03a12 h LEFT JOIN loss_head_sums s ON s.id = h.id;

CREATE TRIGGER t03a12_sums_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;
CREATE TRIGGER t03a12_sums_update AFTER UPDATE OF id, djbh ON t03a12 BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;
CREATE TRIGGER t03a12_sums_delete AFTER DELETE ON t03a12 BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
END;

-- A line's document (or both, when it moves) is worked out again whole:
-- added up in one pass, the sums are the very values SYGL gave.
CREATE TRIGGER t03a13_head_sums_insert AFTER INSERT ON t03a13 WHEN NEW.djbh IS NOT NULL BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;
CREATE TRIGGER t03a13_head_sums_update AFTER UPDATE OF djbh, a1, a2 ON t03a13 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh IN (OLD.djbh, NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;
CREATE TRIGGER t03a13_head_sums_delete AFTER DELETE ON t03a13 WHEN OLD.djbh IS NOT NULL BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;
