-- The stored profit totals and the sales cost quantities kept much of
-- themselves twice or as long texts. Each part below frees the room of
-- what it rewrites before the next writes, so that the file grows little
-- before the pages are given back.

-- The sales quantities are found by their days alone: the product beside
-- the day in their index served no read, and took most of its room.
DROP INDEX sales_cost_quantities_djdate;
CREATE INDEX sales_cost_quantities_djdate ON sales_cost_quantities (djdate);

-- The profit analyses' monthly sums were kept twice: in their table and,
-- whole, in the index the analyses read them from (by entity, code and
-- month). The table now keeps its rows in that order itself, keyed by those
-- columns, and the index goes; the month's rebuild still finds its rows by
-- entity and month. A month holding two rows of one key, which its rebuild
-- never writes, keeps one and is marked to be rebuilt.
INSERT OR IGNORE INTO month_totals_stale (months)
SELECT DISTINCT months FROM profit_month_totals WHERE true
GROUP BY entity, code, months HAVING count(*) > 1;

DROP INDEX profit_month_totals_code;
DROP INDEX profit_month_totals_months;
ALTER TABLE profit_month_totals RENAME TO profit_month_totals_by_rowid;

CREATE TABLE profit_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    code      TEXT NOT NULL,
    xssr      REAL NOT NULL,
    flsr      REAL NOT NULL,
    qtsr      REAL NOT NULL,
    xscb      REAL NOT NULL,
    jyfy      REAL NOT NULL,
    ytfy      REAL NOT NULL,
    yysj      REAL NOT NULL,
    xssr_low  REAL NOT NULL,
    flsr_low  REAL NOT NULL,
    qtsr_low  REAL NOT NULL,
    xscb_low  REAL NOT NULL,
    jyfy_low  REAL NOT NULL,
    ytfy_low  REAL NOT NULL,
    yysj_low  REAL NOT NULL,
    PRIMARY KEY (entity, code, months)
) WITHOUT ROWID;

INSERT INTO profit_month_totals (months, entity, code, xssr, flsr, qtsr, xscb, jyfy, ytfy, yysj, xssr_low, flsr_low,
                                 qtsr_low, xscb_low, jyfy_low, ytfy_low, yysj_low)
SELECT months, entity, code, xssr, flsr, qtsr, xscb, jyfy, ytfy, yysj, xssr_low, flsr_low, qtsr_low, xscb_low,
       jyfy_low, ytfy_low, yysj_low FROM profit_month_totals_by_rowid
ORDER BY entity, code, months
ON CONFLICT DO NOTHING;

DROP TABLE profit_month_totals_by_rowid;
CREATE INDEX profit_month_totals_months ON profit_month_totals (entity, months);

-- The profit analyses' stored taxes kept their entity's code, distributor
-- and product as text in every row: mostly 36-character keys, repeated in
-- two million rows, which took most of the table's room. A row now names
-- them by keys into profit_codes, one row per code exactly as written
-- (codes that differ in case are different rows, as they were different
-- rows of the taxes). The rows keep their order by entity, rate kind and
-- month, which the analyses read them by.
--
-- A code belongs to no month (months stays NULL): a month rebuilt keeps the
-- codes, which other months' rows may name.
CREATE TABLE profit_codes (
    id      INTEGER PRIMARY KEY,
    code    TEXT NOT NULL,
    months  TEXT
);
CREATE UNIQUE INDEX profit_codes_code ON profit_codes (code);

-- The distributors first (the purchase rate's rows name none, as ''): there
-- are few, and their keys take one byte.
INSERT INTO profit_codes (code)
SELECT code FROM (SELECT DISTINCT pskhdm AS code, 1 AS k FROM profit_tax_month_totals
                  UNION ALL SELECT DISTINCT spdm, 2 FROM profit_tax_month_totals
                  UNION ALL SELECT DISTINCT code, 3 FROM profit_tax_month_totals)
GROUP BY code ORDER BY min(k), code;

ALTER TABLE profit_tax_month_totals RENAME TO profit_tax_month_totals_by_text;

CREATE TABLE profit_tax_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    INTEGER NOT NULL,
    kind    TEXT NOT NULL,
    pskhdm  INTEGER NOT NULL,
    spdm    INTEGER NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL,
    PRIMARY KEY (entity, kind, months, code, pskhdm, spdm)
) WITHOUT ROWID;

INSERT INTO profit_tax_month_totals (months, entity, code, kind, pskhdm, spdm, je, je_low)
SELECT t.months, t.entity, c.id, t.kind, d.id, p.id, t.je, t.je_low
FROM profit_tax_month_totals_by_text t
JOIN profit_codes c ON c.code = t.code
JOIN profit_codes d ON d.code = t.pskhdm
JOIN profit_codes p ON p.code = t.spdm
ORDER BY t.entity, t.kind, t.months, c.id, d.id, p.id;

DROP TABLE profit_tax_month_totals_by_text;
