-- The stored expense rows had four indexes that each held every column of
-- the row again, so that the expense detail read its lists from an index
-- alone; with the row itself that was five copies of each row, more than
-- half the book of a busy year (an accrual or commission document lists a
-- line for every customer, product and salesman of its period). The
-- indexes now hold the columns the reads find rows by, and a read takes
-- the rest of a row from the table:
--   - the date: the days at either end of a period (the whole months are
--     counted from expense_code_totals), a month's or a day's rows when
--     they are rebuilt, and a list ordered by date;
--   - each code the detail filters and orders by name, with the date: a
--     code's rows in a period, and its months' counts when they are taken
--     again. The rows of one code are few beside the list (a customer's
--     year of rows is some thousand), and the page's rows are read by
--     their row key.
-- A line's or a document's rows are found as before (expense_rows_lines).
DROP INDEX expense_rows_djdate;
DROP INDEX expense_rows_khdm;
DROP INDEX expense_rows_spdm;
DROP INDEX expense_rows_zydm;
CREATE INDEX expense_rows_djdate ON expense_rows (djdate);
CREATE INDEX expense_rows_khdm ON expense_rows (khdm, djdate);
CREATE INDEX expense_rows_spdm ON expense_rows (spdm, djdate);
CREATE INDEX expense_rows_zydm ON expense_rows (zydm, djdate);

-- The profit analyses read the taxes of one entity and rate kind over a
-- period's months; the index held every column of the row again. It now
-- finds the rows, which a month's rebuild writes together.
DROP INDEX profit_tax_month_totals_kind;
CREATE INDEX profit_tax_month_totals_kind ON profit_tax_month_totals (entity, kind, months);
