-- The purchase list counts and signs its totals over every receipt and
-- return of its range, found along the heads' index on type and date; the
-- amounts, the supplier and the document number by which each document's
-- payments are found then came from the head row itself, whose long product
-- list made the count read every head row of the range whole.
--
-- The index on type and date now also holds what the count, its totals and
-- its rows of each supplier read, so that they read the index alone besides
-- the payments. The row key follows the date, so the index keeps the order
-- in which every read along it met the rows (type, date, row), and it stays
-- the one index the reads over a range of types and dates find.
DROP INDEX t02a01_type_date;
CREATE INDEX t02a01_type_date ON t02a01 (djtypebh, djdate, id, djbh, gysdm, kmdm, a2, a4, a5, a8, a11);
