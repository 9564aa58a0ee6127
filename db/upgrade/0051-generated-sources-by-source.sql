-- A periodic accrual or commission document generated again takes a new
-- number, and each of its rows in generated_document_sources (one per source
-- document of the period, some fifteen hundred for a busy month) is renamed
-- with it. generated_document_sources_src held the generated document's
-- number beside the source's, so that every renamed row moved in that index
-- as well, at the place of its source document: some hundred and fifty
-- scattered pages written again per document, where the table's rows and
-- the index by generated document take under forty.
--
-- The index now holds the source document's number alone. A saved source
-- document still finds the documents generated from it through it (a few
-- rows, each read from the table), and a rename leaves it as it is.
DROP INDEX generated_document_sources_src;
CREATE INDEX generated_document_sources_src ON generated_document_sources (srcdjbh);
