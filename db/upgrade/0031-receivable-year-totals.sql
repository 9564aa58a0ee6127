-- A customer's receivable at the start of a period was the sum of every
-- stored month before it (receivable_month_totals): on a book kept for
-- years, years of monthly rows per customer for each read of the
-- receivables. The sums of each customer's months of a year now stand
-- beside them (receivable_year_totals, under the year's December, with
-- what the sum leaves out and the count of movements), so that an opening
-- reads its customer's years before the period's year and the months of
-- that year before the period. A month's rebuild writes again the sums of
-- its year for the customers it rebuilt: a change long past rewrites one
-- row per customer, not every later one.
CREATE TABLE receivable_year_totals (
    months   TEXT NOT NULL,
    khdm     TEXT NOT NULL,
    chg      REAL NOT NULL,
    chg_low  REAL NOT NULL,
    n        INTEGER NOT NULL
);
CREATE INDEX receivable_year_totals_khdm ON receivable_year_totals (khdm, months);

-- The years of the months kept. A month marked and not yet rebuilt writes
-- its year again when it is.
INSERT INTO receivable_year_totals (months, khdm, chg, chg_low, n)
WITH parts AS MATERIALIZED (
    SELECT substr(months, 1, 4) || '-12' AS y, khdm, chg AS x, n FROM receivable_month_totals
    UNION ALL SELECT substr(months, 1, 4) || '-12', khdm, chg_low, 0 FROM receivable_month_totals),
sums AS MATERIALIZED (SELECT y, khdm, total(x) AS chg, sum(n) AS n FROM parts GROUP BY y, khdm),
lows AS (SELECT y, khdm, total(x) AS chg FROM (
    SELECT y, khdm, x FROM parts UNION ALL SELECT y, khdm, -chg FROM sums) GROUP BY y, khdm)
SELECT s.y, s.khdm, s.chg, l.chg, s.n FROM sums s JOIN lows l ON l.y = s.y AND l.khdm = s.khdm;
