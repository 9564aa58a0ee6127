-- A receipt's allocation lines (t03a05) by receipt carried, after the
-- item's key, the item's document number and both amounts, so that the
-- head's sums and the receivable movements read the index alone: 100 MB on
-- a five-year book, nearly the table's own 168 MB. A receipt holds a dozen
-- lines or so, read from the table in a few pages beside the index; the
-- movements take a month's receipts at a time.
--
-- The index keeps the receipt's number and the item's key, whose order is
-- the order every reader adds the lines up in: a receipt settles an item
-- once, so no two of its lines share a key and the amounts after it never
-- decided that order. Some 60 MB on a five-year book.
DROP INDEX t03a05_djbh;
CREATE INDEX t03a05_djbh ON t03a05 (djbh, xsmxguid);
