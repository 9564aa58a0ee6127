-- The sales quantities per day and product (sales_cost_quantities) were a
-- table of rowids with an index by day beside it, and every read finds
-- them by their days: the cost legs of some days, the days of some
-- products, whether a month has any. The table now keeps its rows in that
-- order itself, keyed by day and product, and the index goes.
--
-- A quantity of lines without a product was never valued (the cost legs
-- join the unit costs by product, the marked days are found by product),
-- and it is no longer kept: a key holds a product. A month holding two rows
-- of one key, which its rebuild never writes, keeps one and is marked to be
-- rebuilt.
--
-- The rows wait aside while the old table and its index give their pages
-- back, so that the new table takes those pages and the file does not grow.
INSERT OR IGNORE INTO month_totals_stale (months)
SELECT DISTINCT substr(djdate, 1, 7) FROM sales_cost_quantities WHERE spdm IS NOT NULL
GROUP BY djdate, spdm HAVING count(*) > 1;

CREATE TEMP TABLE sales_cost_quantities_kept AS
SELECT djdate, spdm, sold, returned, sold_n, returned_n FROM sales_cost_quantities WHERE spdm IS NOT NULL;

DROP TABLE sales_cost_quantities;

CREATE TABLE sales_cost_quantities (
    djdate     TEXT NOT NULL,
    spdm       TEXT NOT NULL COLLATE NOCASE,
    sold       REAL NOT NULL,
    returned   REAL NOT NULL,
    sold_n     INTEGER NOT NULL,
    returned_n INTEGER NOT NULL,
    PRIMARY KEY (djdate, spdm)
) WITHOUT ROWID;

INSERT INTO sales_cost_quantities (djdate, spdm, sold, returned, sold_n, returned_n)
SELECT djdate, spdm, sold, returned, sold_n, returned_n FROM temp.sales_cost_quantities_kept
WHERE true ORDER BY djdate, spdm COLLATE NOCASE
ON CONFLICT DO NOTHING;

DROP TABLE temp.sales_cost_quantities_kept;
