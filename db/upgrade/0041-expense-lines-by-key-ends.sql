-- The stored expense rows of a line are found by their document and the
-- line's key (mxguid). Keyed by the whole text, the index took two thirds
-- of the room of the rows themselves; the last four characters of the key
-- pick a document's line among its others as well (a large periodic
-- document's keys share their start, never their end), and the whole key
-- is compared on the few rows they find. The rows of a whole document are
-- still found by its leading column.
DROP INDEX expense_entries_lines;
CREATE INDEX expense_entries_line_ends ON expense_entries (doc, substr(mxguid, -4));
