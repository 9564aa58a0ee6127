-- The profit analyses' monthly sums kept their customer, product or
-- salesman code as text in every row and again in the index by month: a
-- 36-character key, most of each row. A row now names its code by its key
-- in profit_codes, as the stored taxes do (one row per code exactly as
-- written; the table's codes compared by their bytes). The rows keep their
-- order by entity, code and month, which the analyses read them by.
INSERT INTO profit_codes (code)
SELECT DISTINCT code FROM profit_month_totals WHERE true ORDER BY code
ON CONFLICT DO NOTHING;

DROP INDEX profit_month_totals_months;
ALTER TABLE profit_month_totals RENAME TO profit_month_totals_by_text;

CREATE TABLE profit_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    code      INTEGER NOT NULL,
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
SELECT t.months, t.entity, c.id, t.xssr, t.flsr, t.qtsr, t.xscb, t.jyfy, t.ytfy, t.yysj, t.xssr_low, t.flsr_low,
       t.qtsr_low, t.xscb_low, t.jyfy_low, t.ytfy_low, t.yysj_low
FROM profit_month_totals_by_text t JOIN profit_codes c ON c.code = t.code
ORDER BY t.entity, c.id, t.months;

DROP TABLE profit_month_totals_by_text;
CREATE INDEX profit_month_totals_months ON profit_month_totals (entity, months);

-- The rate keys' index by month held every column of its rows, as did the
-- index by keys the analyses read: it serves a month's rebuild alone, which
-- now reads the month's rows through it by name (a few thousand rows,
-- written together) and so needs no copy of them.
DROP INDEX profit_rate_months_months;
CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months);
