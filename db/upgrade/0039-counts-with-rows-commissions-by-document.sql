-- The expense detail's count and sum per month and code
-- (expense_code_totals) moved with each stored expense row written,
-- changed or deleted through expense_rows, as the refresh moves them with
-- the rows it writes: the counts then always agree with the rows, and a
-- refresh moves the codes of the rows it changes rather than summing every
-- row of each such code again. A row counts when it is listed (an amount,
-- a document number and a date); a code's sum keeps beside it what the sum
-- leaves out, taken as a sum over the rows takes it, and a code no row
-- names any more keeps no row.
--
-- The salary ledger's commission rows (WageSearch0518) sum each commission
-- document's lines on their own instead of grouping a month's lines: the
-- grouping sorted every commission line of the month (some 50,000 after a
-- busy month's periodic documents) for each rebuild of the month's payroll
-- totals. The rows are the same, one per commission document with lines.
DROP VIEW WageSearch0518;
CREATE VIEW WageSearch0518 AS
SELECT '' AS djbh, '1900-01-01' AS djdate, '期初' AS djname, NULL AS yfje, NULL AS sfje,
       o.a1 AS qcje, e.bmdm, o.zydm
FROM t01a34 o
LEFT JOIN t01a06 e ON e.zydm = o.zydm
UNION ALL
SELECT '', '1900-01-01', '期初', NULL, NULL, o.a1, e.bmdm, ifnull(r.jsrdm, '')
FROM t05a29 o
JOIN t05a19 r ON r.gzguid = o.gzguid
LEFT JOIN t01a06 e ON e.zydm = r.jsrdm
UNION ALL
-- salary tables: the lines but the preset commission item, deductions
-- negative, on the last day of the salary month; the tables are read
-- first (CROSS JOIN keeps that order), so that a date bound, which no
-- index can serve, leaves out the lines of the tables outside it
SELECT h.djbh, date(h.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh),
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), NULL,
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), e.bmdm, ifnull(w.zydm, '')
FROM t05a24 h
CROSS JOIN t05a25 w ON w.djbh = h.djbh
LEFT JOIN t05a23 i ON i.lmguid = w.lmguid
LEFT JOIN t01a06 e ON e.zydm = w.zydm
WHERE ifnull(w.lmguid, '') <> 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'
GROUP BY date(h.gzmonth || '-01', '+1 month', '-1 day'), h.djbh, ifnull(w.zydm, ''), e.bmdm, h.djtypebh
UNION ALL
-- commissions of the months that have a salary table, on the month's last
-- day, under the handler: each document's lines summed by the lines'
-- document number index, one row per document that has lines (a sum per
-- document reads a month's lines once, where grouping them sorted every
-- line of the month)
SELECT c.djbh, date(m.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = c.djtypebh),
       (SELECT total(ifnull(cl.a4, 0)) FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh), NULL,
       (SELECT total(ifnull(cl.a4, 0)) FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh),
       e.bmdm, ifnull(c.jsrdm, '')
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
LEFT JOIN t01a06 e ON e.zydm = c.jsrdm
WHERE EXISTS (SELECT 1 FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh)
UNION ALL
-- commission adjustments, a decrease when tzlx is '1'
SELECT t.djbh, t.djdate, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh),
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, NULL,
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, e.bmdm, ifnull(t.zydm, '')
FROM t05a28 t
LEFT JOIN t01a06 e ON e.zydm = t.zydm
UNION ALL
SELECT h.djbh, h.djdate, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), NULL, total(l.a1),
       0 - total(l.a1), e.bmdm, l.zydm
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a06 e ON e.zydm = l.zydm
GROUP BY h.djdate, h.djbh, l.zydm, e.bmdm, h.djtypebh;

DROP TRIGGER expense_rows_insert;
DROP TRIGGER expense_rows_update;
DROP TRIGGER expense_rows_delete;

CREATE TRIGGER expense_rows_insert INSTEAD OF INSERT ON expense_rows BEGIN
    INSERT INTO expense_codes (code)
    SELECT code FROM (SELECT NEW.kmdm AS code UNION ALL SELECT NEW.khdm UNION ALL SELECT NEW.spdm
                      UNION ALL SELECT NEW.zydm) WHERE code IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_documents (djdate, djbh, djtypebh)
    SELECT NEW.djdate, NEW.djbh, NEW.djtypebh WHERE NOT EXISTS
        (SELECT 1 FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
           AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
           AND d.djtypebh IS NEW.djtypebh COLLATE BINARY);
    INSERT INTO expense_entries (djdate, doc, kmdm, khdm, spdm, zydm, je, mxguid)
    SELECT NEW.djdate,
           (SELECT min(d.id) FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
              AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
              AND d.djtypebh IS NEW.djtypebh COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.kmdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.khdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.spdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.zydm COLLATE BINARY),
           NEW.je, NEW.mxguid;
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(NEW.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, NEW.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, NEW.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, NEW.zydm COLLATE BINARY AS code) k
    WHERE NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(NEW.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n + 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je))))
    WHERE (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY)
        AND NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY);
END;

CREATE TRIGGER expense_rows_update INSTEAD OF UPDATE ON expense_rows BEGIN
    INSERT INTO expense_codes (code)
    SELECT code FROM (SELECT NEW.kmdm AS code UNION ALL SELECT NEW.khdm UNION ALL SELECT NEW.spdm
                      UNION ALL SELECT NEW.zydm) WHERE code IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_documents (djdate, djbh, djtypebh)
    SELECT NEW.djdate, NEW.djbh, NEW.djtypebh WHERE NOT EXISTS
        (SELECT 1 FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
           AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
           AND d.djtypebh IS NEW.djtypebh COLLATE BINARY);
    UPDATE expense_entries SET
        djdate = NEW.djdate,
        doc = (SELECT min(d.id) FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
                 AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
                 AND d.djtypebh IS NEW.djtypebh COLLATE BINARY),
        kmdm = (SELECT id FROM expense_codes WHERE code = NEW.kmdm COLLATE BINARY),
        khdm = (SELECT id FROM expense_codes WHERE code = NEW.khdm COLLATE BINARY),
        spdm = (SELECT id FROM expense_codes WHERE code = NEW.spdm COLLATE BINARY),
        zydm = (SELECT id FROM expense_codes WHERE code = NEW.zydm COLLATE BINARY),
        je = NEW.je, mxguid = NEW.mxguid
    WHERE rowid = OLD.rowid;
    DELETE FROM expense_documents WHERE djbh IS OLD.djbh AND djdate IS OLD.djdate
        AND NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = expense_documents.id);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(OLD.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, OLD.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, OLD.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, OLD.zydm COLLATE BINARY AS code) k
    WHERE OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(OLD.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n - 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je))))
    WHERE (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY)
        AND OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(NEW.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, NEW.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, NEW.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, NEW.zydm COLLATE BINARY AS code) k
    WHERE NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(NEW.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n + 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je))))
    WHERE (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY)
        AND NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY);
END;

CREATE TRIGGER expense_rows_delete INSTEAD OF DELETE ON expense_rows BEGIN
    DELETE FROM expense_entries WHERE rowid = OLD.rowid;
    DELETE FROM expense_documents WHERE djbh IS OLD.djbh AND djdate IS OLD.djdate
        AND NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = expense_documents.id);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(OLD.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, OLD.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, OLD.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, OLD.zydm COLLATE BINARY AS code) k
    WHERE OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(OLD.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n - 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je))))
    WHERE (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY)
        AND OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY);
END;
