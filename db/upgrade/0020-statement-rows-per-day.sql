-- receivable_statement_days holds, per customer and date of the receivable
-- movements (ShouldCollection, the date as the movements carry it), what
-- the customer statement needs to place a page without reading the
-- movements before it: n the number of the statement's rows on that date
-- (its movements grouped by document, kind, product and salesman; the
-- openings are no statement row and are left out), chg their change to the
-- balance and chg_low what that sum leaves out of the exact sum. Like the
-- other totals it is a cache of the view, rebuilt for every month marked
-- stale for the family 'statementdays', which every mark of the
-- receivables' months comes with; the openings' month '1900-01' takes
-- every earlier date.
CREATE TABLE receivable_statement_days (
    khdm     TEXT NOT NULL,
    djdate   TEXT NOT NULL,
    n        INTEGER NOT NULL,
    chg      REAL NOT NULL,
    chg_low  REAL NOT NULL,
    PRIMARY KEY (khdm, djdate)
) WITHOUT ROWID;
CREATE INDEX receivable_statement_days_djdate ON receivable_statement_days (djdate);

-- Every month the receivables hold, or wait to be rebuilt for, is built
-- at its first reader.
INSERT OR IGNORE INTO analysis_totals_stale (family, months)
SELECT 'statementdays', max(months, '1900-01') FROM receivable_month_totals
UNION SELECT 'statementdays', months FROM analysis_totals_stale WHERE family = 'receivables'
UNION SELECT 'statementdays', '1900-01';
