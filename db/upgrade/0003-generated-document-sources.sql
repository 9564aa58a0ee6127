-- The source documents of each generated accrual and commission document,
-- one row per pair, so that a saved source document finds the documents
-- generated from it through an index instead of searching every generated
-- document's list of sources (gldjbh, kept as it is). The rule engine writes
-- a document's rows with it; they go when the document goes.
CREATE TABLE generated_document_sources (
    gendjbh  TEXT NOT NULL COLLATE NOCASE,
    srcdjbh  TEXT NOT NULL COLLATE NOCASE
);
CREATE INDEX generated_document_sources_src ON generated_document_sources (srcdjbh, gendjbh);
CREATE INDEX generated_document_sources_gen ON generated_document_sources (gendjbh);

CREATE TRIGGER t05a12_generated_sources_delete AFTER DELETE ON t05a12 BEGIN
    DELETE FROM generated_document_sources WHERE gendjbh = OLD.djbh;
END;
CREATE TRIGGER t05a21_generated_sources_delete AFTER DELETE ON t05a21 BEGIN
    DELETE FROM generated_document_sources WHERE gendjbh = OLD.djbh;
END;

-- The documents generated so far: their lists split at the commas (document
-- numbers hold neither quotes nor backslashes, so each list reads as a JSON
-- array of its numbers).
INSERT INTO generated_document_sources (gendjbh, srcdjbh)
SELECT h.djbh, s.value
FROM (SELECT djbh, gldjbh FROM t05a12 UNION ALL SELECT djbh, gldjbh FROM t05a21) h,
     json_each('["' || replace(replace(replace(h.gldjbh, '\', '\\'), '"', '\"'), ',', '","') || '"]') s
WHERE ifnull(h.gldjbh, '') <> ''
  AND json_valid('["' || replace(replace(replace(h.gldjbh, '\', '\\'), '"', '\"'), ',', '","') || '"]')
  AND s.value <> '';
