-- The profit analyses' stored taxes were kept twice: once in their table
-- and once, whole, in the index the analyses read them from (by entity,
-- kind, month, code, distributor and product), each as large as the other.
-- The table now keeps its rows in that order itself, keyed by those
-- columns, and the index goes: the reads find the same rows in the same
-- order at half the room.
--
-- A row without a product, or of a distributor's rate without a
-- distributor, is taxed at no rate and never read: it is no longer kept,
-- as a month's rebuild no longer writes one. A month holding two rows of
-- one key, which its rebuild never writes, keeps one and is marked to be
-- rebuilt.
INSERT INTO analysis_totals_stale (family, months)
SELECT DISTINCT 'profit', months FROM profit_tax_month_totals WHERE true
GROUP BY entity, kind, months, code, pskhdm, spdm HAVING count(*) > 1
ON CONFLICT DO NOTHING;

ALTER TABLE profit_tax_month_totals RENAME TO profit_tax_month_totals_by_rowid;

CREATE TABLE profit_tax_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    kind    TEXT NOT NULL,
    pskhdm  TEXT NOT NULL,
    spdm    TEXT NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL,
    PRIMARY KEY (entity, kind, months, code, pskhdm, spdm)
) WITHOUT ROWID;

INSERT INTO profit_tax_month_totals (months, entity, code, kind, pskhdm, spdm, je, je_low)
SELECT months, entity, code, kind, pskhdm, spdm, je, je_low FROM profit_tax_month_totals_by_rowid
WHERE spdm IS NOT NULL AND pskhdm IS NOT NULL
ORDER BY entity, kind, months, code, pskhdm, spdm
ON CONFLICT DO NOTHING;

DROP TABLE profit_tax_month_totals_by_rowid;
