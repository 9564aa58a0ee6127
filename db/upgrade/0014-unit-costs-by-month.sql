-- The monthly unit costs read along their month: the reports and the
-- totals' rebuilds look up the unit cost of each line's product in the
-- line's month, many lines of the same month at a time. Along the index
-- led by the product those look-ups land on a different page each, spread
-- over the whole table (a product's months lie together, a month's products
-- do not); along this one a month's costs lie together, cost included, so a
-- month's look-ups read a few pages and never the table. It also serves
-- every read of a whole month's costs, which the index on the month alone
-- served.
CREATE INDEX t01a29_month_costs ON t01a29 (months, spdm, cb);
DROP INDEX t01a29_months;

-- Without statistics the planner takes the unique index led by the product
-- for a look-up by product and month: it counts on a unique index for one
-- row and on any other for several. These rows tell it both indexes give
-- one row for a product and month, so it takes the one that needs no table
-- read. They are fixed, not measured: a book's costs always hold one row
-- per product and month, whatever the book's size. Only t01a29 has
-- statistics; every other table is planned as before. (Analysing the
-- schema table creates sqlite_stat1 and writes no row; analysed again at
-- the end, it has this connection load the rows written here.)
ANALYZE sqlite_master;
DELETE FROM sqlite_stat1 WHERE tbl = 't01a29';
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES
    ('t01a29', 't01a29_sp_month', '365000 73 1'),
    ('t01a29', 't01a29_month_costs', '365000 5000 1 1');
ANALYZE sqlite_master;
