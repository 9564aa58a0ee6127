-- A new account marks only the months whose stored totals it changes,
-- instead of every month of every family; and the profit analyses' taxes
-- are read along an index that holds what they filter and read.

-- A new account brings its opening row (every account of a role has one).
-- Its code is new (the chart and the rule engine draw it), so no document
-- names it yet; the only rows it can move are the accrual legs of a rule
-- account whose payable sub-account it becomes (a 2003 sub-account naming
-- that account in glkm): those fell on 2003 itself until now.
DROP TRIGGER t01a08_totals_insert;
CREATE TRIGGER t01a08_totals_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (
        SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = NEW.glkm
        UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid
              JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = NEW.glkm
        UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid)
              WHERE g.kmdm = NEW.glkm)
    WHERE ifnull(NEW.glkm, '') <> '' AND substr(NEW.bh, 1, 4) = '2003'
      AND m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- The taxes of a period are read per entity and kind over a range of
-- months, with the code, pair and amounts, from the index alone.
DROP INDEX profit_tax_month_totals_months;
CREATE INDEX profit_tax_month_totals_kind
    ON profit_tax_month_totals (entity, kind, months, code, pskhdm, spdm, je, je_low);
