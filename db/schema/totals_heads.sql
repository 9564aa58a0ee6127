-- Sums of a document's lines stored on its head, so that a list of
-- documents counts and sums a range of heads instead of looking up every
-- document's lines.
--
-- A receipt (t03a04) holds yh and je, the totals of its allocation lines'
-- discounts (a2) and amounts received (a3), and items, the number of its
-- lines whose item exists: a sales line (t03a02), a receivable adjustment
-- (t03a07) or a receivable opening entry (t01a18) with the line's document
-- number and item key. An expense voucher (t05a01) holds je, the sum of its
-- lines' amounts (t05a02.a1), null without lines.
--
-- Each value is computed again from the document's lines whenever one of
-- them, or the head's number, is written, whoever writes it: the document
-- saves and deletes, the tools and the book generator. A sum is therefore
-- the sum the head's lines give when read along their index, to the last
-- digit, not one corrected line by line. A head written before its lines,
-- or after them, gets the same values. The stored values themselves are
-- written by these triggers only; the head triggers of the other totals
-- files watch other columns and do not fire on them.

------------------------------------------------------------------ receipts
-- receipt_item_lines: the allocation lines whose item exists, each item
-- found by its key and checked against the document it names.
CREATE VIEW receipt_item_lines AS
SELECT l.djbh FROM t03a05 l
WHERE EXISTS (SELECT 1 FROM t03a02 s WHERE s.mxguid = l.xsmxguid AND s.djbh = l.xsdjbh)
   OR EXISTS (SELECT 1 FROM t03a07 j WHERE j.mxguid = l.xsmxguid AND j.djbh = l.xsdjbh)
   OR EXISTS (SELECT 1 FROM t01a18 q WHERE q.jldm = l.xsmxguid AND q.djbh = l.xsdjbh);

CREATE TRIGGER t03a04_heads_insert AFTER INSERT ON t03a04 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;
CREATE TRIGGER t03a04_heads_update AFTER UPDATE OF djbh ON t03a04 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;
CREATE TRIGGER t03a05_heads_insert AFTER INSERT ON t03a05 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = NEW.djbh;
END;
CREATE TRIGGER t03a05_heads_update AFTER UPDATE OF djbh, xsdjbh, xsmxguid, a2, a3 ON t03a05 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (OLD.djbh, NEW.djbh);
END;
CREATE TRIGGER t03a05_heads_delete AFTER DELETE ON t03a05 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = OLD.djbh;
END;

-- An item written, removed or renamed counts again the items of the
-- receipts whose lines name its key (found by key alone, whatever the case,
-- so that no receipt is missed; the count itself asks for number and key).
CREATE TRIGGER t03a02_heads_insert AFTER INSERT ON t03a02 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;
CREATE TRIGGER t03a02_heads_update AFTER UPDATE OF djbh, mxguid ON t03a02 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid));
END;
CREATE TRIGGER t03a02_heads_delete AFTER DELETE ON t03a02 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;
CREATE TRIGGER t03a07_heads_insert AFTER INSERT ON t03a07 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;
CREATE TRIGGER t03a07_heads_update AFTER UPDATE OF djbh, mxguid ON t03a07 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid));
END;
CREATE TRIGGER t03a07_heads_delete AFTER DELETE ON t03a07 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;
CREATE TRIGGER t01a18_heads_insert AFTER INSERT ON t01a18 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.jldm);
END;
CREATE TRIGGER t01a18_heads_update AFTER UPDATE OF djbh, jldm ON t01a18 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid IN (OLD.jldm, NEW.jldm));
END;
CREATE TRIGGER t01a18_heads_delete AFTER DELETE ON t01a18 BEGIN
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.jldm);
END;

------------------------------------------------------------------ expense vouchers
CREATE TRIGGER t05a01_heads_insert AFTER INSERT ON t05a01 BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) WHERE id = NEW.id;
END;
CREATE TRIGGER t05a01_heads_update AFTER UPDATE OF djbh ON t05a01 BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) WHERE id = NEW.id;
END;
CREATE TRIGGER t05a02_heads_insert AFTER INSERT ON t05a02 BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) WHERE djbh = NEW.djbh;
END;
CREATE TRIGGER t05a02_heads_update AFTER UPDATE OF djbh, a1 ON t05a02 BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE djbh IN (OLD.djbh, NEW.djbh);
END;
CREATE TRIGGER t05a02_heads_delete AFTER DELETE ON t05a02 BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) WHERE djbh = OLD.djbh;
END;
