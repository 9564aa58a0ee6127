-- The stored expense rows kept every document number, type and code as
-- text in every row, and most rows copy the lines of the generated accrual
-- and commission documents: a document renumbered after a save rewrote
-- each of its thousands of rows in every index, and the rows with their
-- indexes took more room than any other table of the book.
--
-- A row now names its document (number and type, as written) by a key into
-- expense_documents, and its account, customer, product and staff member by
-- keys into expense_codes, one row per code as written (a code matches its
-- rows without regard to case, as the columns did). A renumbered document
-- is one row of expense_documents. The row keeps its date, by which the
-- reads bound their days (alone and after each code). The rows keep their
-- row keys, which order equal rows in the expense detail.
--
-- expense_rows is a view over them with the columns and the row keys the
-- table had, and writes through it (a tool's, a test's) reach the keyed
-- rows.
--
-- A code belongs to no month (months stays NULL): a month rebuilt keeps
-- the codes, which other months' rows may name. A document is of its day,
-- and goes with the last row naming it.
CREATE TABLE expense_codes (
    id      INTEGER PRIMARY KEY,
    code    NOT NULL COLLATE NOCASE,
    months  TEXT
);
CREATE UNIQUE INDEX expense_codes_code ON expense_codes (code COLLATE BINARY);
CREATE INDEX expense_codes_nocase ON expense_codes (code);

CREATE TABLE expense_documents (
    id        INTEGER PRIMARY KEY,
    djdate    COLLATE NOCASE,
    djbh      COLLATE NOCASE,
    djtypebh  COLLATE NOCASE
);

CREATE TABLE expense_entries (
    djdate  COLLATE NOCASE,
    doc     INTEGER NOT NULL,
    kmdm    INTEGER,
    khdm    INTEGER,
    spdm    INTEGER,
    zydm    INTEGER,
    je,
    mxguid  COLLATE NOCASE
);

-- The accounts and staff members first: there are few, and their keys
-- take one byte.
INSERT INTO expense_codes (code)
SELECT code FROM (SELECT DISTINCT kmdm COLLATE BINARY AS code, 1 AS k FROM expense_rows
                  UNION ALL SELECT DISTINCT zydm COLLATE BINARY, 2 FROM expense_rows
                  UNION ALL SELECT DISTINCT khdm COLLATE BINARY, 3 FROM expense_rows
                  UNION ALL SELECT DISTINCT spdm COLLATE BINARY, 4 FROM expense_rows)
WHERE code IS NOT NULL GROUP BY code ORDER BY min(k), code;

INSERT INTO expense_documents (djdate, djbh, djtypebh)
SELECT djdate, djbh, djtypebh FROM expense_rows
GROUP BY djbh COLLATE BINARY, djdate COLLATE BINARY, djtypebh COLLATE BINARY ORDER BY min(djdate), djbh;
CREATE INDEX expense_documents_djbh ON expense_documents (djbh, djdate);

INSERT INTO expense_entries (rowid, djdate, doc, kmdm, khdm, spdm, zydm, je, mxguid)
SELECT r.rowid, r.djdate,
       (SELECT d.id FROM expense_documents d WHERE d.djbh IS r.djbh AND d.djdate IS r.djdate
          AND d.djbh IS r.djbh COLLATE BINARY AND d.djdate IS r.djdate COLLATE BINARY
          AND d.djtypebh IS r.djtypebh COLLATE BINARY),
       (SELECT id FROM expense_codes WHERE code = r.kmdm COLLATE BINARY),
       (SELECT id FROM expense_codes WHERE code = r.khdm COLLATE BINARY),
       (SELECT id FROM expense_codes WHERE code = r.spdm COLLATE BINARY),
       (SELECT id FROM expense_codes WHERE code = r.zydm COLLATE BINARY),
       r.je, r.mxguid
FROM expense_rows r ORDER BY r.rowid;

DROP TABLE expense_rows;

-- A document's rows, and one of its lines.
CREATE INDEX expense_entries_lines ON expense_entries (doc, mxguid);
-- The detail's days, and its days of each code.
CREATE INDEX expense_entries_djdate ON expense_entries (djdate);
CREATE INDEX expense_entries_khdm ON expense_entries (khdm, djdate);
CREATE INDEX expense_entries_spdm ON expense_entries (spdm, djdate);
CREATE INDEX expense_entries_zydm ON expense_entries (zydm, djdate);

CREATE VIEW expense_rows (rowid, djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) AS
SELECT expense_entries.rowid, expense_entries.djdate, expense_documents.djtypebh, expense_documents.djbh,
       km.code, kh.code, sp.code, zy.code, expense_entries.je, expense_entries.mxguid
FROM expense_entries JOIN expense_documents ON expense_documents.id = expense_entries.doc
LEFT JOIN expense_codes km ON km.id = expense_entries.kmdm
LEFT JOIN expense_codes kh ON kh.id = expense_entries.khdm
LEFT JOIN expense_codes sp ON sp.id = expense_entries.spdm
LEFT JOIN expense_codes zy ON zy.id = expense_entries.zydm;

-- A row written through the view takes the keys of its document and codes,
-- each written first when new; a row deleted or moved off its document
-- takes the document with it when no other row names it.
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
END;

CREATE TRIGGER expense_rows_delete INSTEAD OF DELETE ON expense_rows BEGIN
    DELETE FROM expense_entries WHERE rowid = OLD.rowid;
    DELETE FROM expense_documents WHERE djbh IS OLD.djbh AND djdate IS OLD.djdate
        AND NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = expense_documents.id);
END;
