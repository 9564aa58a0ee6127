-- The profit analyses' stored rate keys kept their distributor and product
-- as 36-character texts in every row, three times over: in the table and
-- in its two indexes, which each hold the whole row. A row now names them
-- by their keys in profit_codes, as the stored taxes do (one row per code
-- exactly as written); a NULL code stays NULL. The table and its indexes
-- are written again in the order the indexes read them.

-- Every code the keys name, in text order after the codes already kept.
INSERT INTO profit_codes (code)
SELECT code FROM (SELECT khdm AS code FROM profit_rate_months WHERE khdm IS NOT NULL
                  UNION SELECT spdm FROM profit_rate_months WHERE spdm IS NOT NULL)
WHERE true ORDER BY code
ON CONFLICT DO NOTHING;

DROP INDEX profit_rate_months_keys;
DROP INDEX profit_rate_months_months;
ALTER TABLE profit_rate_months RENAME TO profit_rate_months_by_text;

CREATE TABLE profit_rate_months (
    months  TEXT NOT NULL,
    kind    TEXT NOT NULL,
    khdm    INTEGER,
    spdm    INTEGER,
    k       TEXT
);

INSERT INTO profit_rate_months (months, kind, khdm, spdm, k)
SELECT t.months, t.kind, d.id, c.id, t.k
FROM profit_rate_months_by_text t
LEFT JOIN profit_codes d ON d.code = t.khdm
LEFT JOIN profit_codes c ON c.code = t.spdm
ORDER BY t.kind, t.months, d.id, c.id;

DROP TABLE profit_rate_months_by_text;

CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months, khdm, spdm, k);
-- The latest key of every pair up to a month read from the index alone, in
-- pair order.
CREATE INDEX profit_rate_months_keys ON profit_rate_months (kind, khdm, spdm, months, k);
