-- The profit analyses' rate keys of a month (profit_rate_months) get marks
-- of their own in analysis_totals_stale (family 'profitrates'), written
-- with every mark of the family 'profit': a period's taxes read the rate
-- keys of every month before its end, its other totals only for its own
-- months, so a change to an older month now costs a profit report the
-- rebuild of that month's rate keys alone. A month marked for the profit
-- analyses when the book is upgraded has stale rate keys too.
INSERT OR IGNORE INTO analysis_totals_stale (family, months)
SELECT 'profitrates', months FROM analysis_totals_stale WHERE family = 'profit';
