-- The box and lot list counted its lines over years from its stored days,
-- about twenty rows a day (a row per type and warehouse): a list over five
-- years read some forty thousand rows for its count and sums before every
-- page. box_lot_month_totals holds the same counts and sums per month
-- (months: the first seven characters of the day as stored), type and
-- warehouse, added from the month's days; the list reads the months a range
-- holds whole from it, and the days only of the months at the range's ends
-- and of the month a page starts in.
--
-- rk_low and ck_low are what the month's stored sums leave out of the sums
-- of its days with their own remainders. The rows of a month are written
-- again whenever the days of that month are.
CREATE TABLE box_lot_month_totals (
    months    TEXT NOT NULL,
    djtypebh  TEXT COLLATE NOCASE NOT NULL,
    ckkhdm    TEXT COLLATE NOCASE NOT NULL,
    n         INTEGER NOT NULL,
    rk        REAL NOT NULL,
    ck        REAL NOT NULL,
    rk_low    REAL NOT NULL,
    ck_low    REAL NOT NULL,
    PRIMARY KEY (months, djtypebh, ckkhdm)
) WITHOUT ROWID;

WITH days AS MATERIALIZED (SELECT substr(djdate, 1, 7) AS months, djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low
                           FROM box_lot_day_totals),
sums AS MATERIALIZED (SELECT months, djtypebh, ckkhdm, sum(n) AS n, total(rk) AS rk, total(ck) AS ck
                      FROM days GROUP BY months, djtypebh, ckkhdm),
lows AS (SELECT months, djtypebh, ckkhdm, total(rk) AS rk, total(ck) AS ck FROM (
             SELECT months, djtypebh, ckkhdm, rk, ck FROM days
             UNION ALL SELECT months, djtypebh, ckkhdm, rk_low, ck_low FROM days
             UNION ALL SELECT months, djtypebh, ckkhdm, -rk, -ck FROM sums)
         GROUP BY months, djtypebh, ckkhdm)
INSERT INTO box_lot_month_totals (months, djtypebh, ckkhdm, n, rk, ck, rk_low, ck_low)
SELECT s.months, s.djtypebh, s.ckkhdm, s.n, s.rk, s.ck, l.rk, l.ck FROM sums s
JOIN lows l ON l.months = s.months AND l.djtypebh = s.djtypebh AND l.ckkhdm = s.ckkhdm;
