-- A document's new lines are written before its head, and the head's own
-- insert triggers mark its day, month and totals once for the whole
-- document. The lines' insert triggers read the head (or the receipt lines
-- that settle the line) and found nothing, but each still ran its body on
-- every line: on a sale of 100 lines with its generated accrual and
-- commission documents, some 900 runs of statements that wrote nothing.
-- Each line trigger now runs only when what it reads is there (WHEN
-- EXISTS ... on an indexed key), and a table's triggers that read the same
-- head are one trigger; a line added to a document already saved marks as
-- before.

DROP TRIGGER t02a02_boxlots_insert;
DROP TRIGGER t02a02_purchases_insert;
DROP TRIGGER t02a02_totals_insert;
CREATE TRIGGER t02a02_head_marks_insert AFTER INSERT ON t02a02
WHEN EXISTS (SELECT 1 FROM t02a01 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t03a02_boxlots_insert;
DROP TRIGGER t03a02_receivables_insert;
DROP TRIGGER t03a02_totals_insert;
CREATE TRIGGER t03a02_head_marks_insert AFTER INSERT ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a01 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t03a02_expense_insert;
DROP TRIGGER t03a02_heads_insert;
CREATE TRIGGER t03a02_receipt_marks_insert AFTER INSERT ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    UPDATE t03a04 SET items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;

DROP TRIGGER t03a05_heads_insert;
DROP TRIGGER t03a05_receivables_insert;
DROP TRIGGER t03a05_totals_insert;
CREATE TRIGGER t03a05_head_marks_insert AFTER INSERT ON t03a05
WHEN EXISTS (SELECT 1 FROM t03a04 h WHERE h.djbh = NEW.djbh) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = NEW.djbh;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t03a11_boxlots_insert;
CREATE TRIGGER t03a11_boxlots_insert AFTER INSERT ON t03a11
WHEN EXISTS (SELECT 1 FROM t03a10 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t03a13_boxlots_insert;
DROP TRIGGER t03a13_totals_insert;
CREATE TRIGGER t03a13_head_marks_insert AFTER INSERT ON t03a13
WHEN EXISTS (SELECT 1 FROM t03a12 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t04a02_totals_insert;
CREATE TRIGGER t04a02_totals_insert AFTER INSERT ON t04a02
WHEN EXISTS (SELECT 1 FROM t04a01 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a02_heads_insert;
DROP TRIGGER t05a02_totals_insert;
CREATE TRIGGER t05a02_head_marks_insert AFTER INSERT ON t05a02
WHEN EXISTS (SELECT 1 FROM t05a01 h WHERE h.djbh = NEW.djbh) BEGIN
    UPDATE t05a01 SET je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) WHERE djbh = NEW.djbh;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a03_totals_insert;
CREATE TRIGGER t05a03_totals_insert AFTER INSERT ON t05a03
WHEN EXISTS (SELECT 1 FROM t05a01 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a07_totals_insert;
CREATE TRIGGER t05a07_totals_insert AFTER INSERT ON t05a07
WHEN EXISTS (SELECT 1 FROM t05a06 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a09_totals_insert;
CREATE TRIGGER t05a09_totals_insert AFTER INSERT ON t05a09
WHEN EXISTS (SELECT 1 FROM t05a08 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a13_totals_insert;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13
WHEN EXISTS (SELECT 1 FROM t05a12 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT substr(h.djdate, 1, 10), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a12 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;

DROP TRIGGER t05a15_totals_insert;
CREATE TRIGGER t05a15_totals_insert AFTER INSERT ON t05a15
WHEN EXISTS (SELECT 1 FROM t05a14 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a22_totals_insert;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22
WHEN EXISTS (SELECT 1 FROM t05a21 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid)
    SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day'), NEW.djbh, ifnull(NEW.mxguid, '') FROM t05a21 h WHERE h.djbh = NEW.djbh AND h.djdate IS NOT NULL;
END;

DROP TRIGGER t05a25_totals_insert;
CREATE TRIGGER t05a25_totals_insert AFTER INSERT ON t05a25
WHEN EXISTS (SELECT 1 FROM t05a24 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

DROP TRIGGER t05a27_totals_insert;
CREATE TRIGGER t05a27_totals_insert AFTER INSERT ON t05a27
WHEN EXISTS (SELECT 1 FROM t05a26 h WHERE h.djbh = NEW.djbh) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
