-- The legs valued at the products' monthly unit costs are stored apart from
-- the rest of their month's totals, so that a cost run, which rewrites the
-- unit costs of every month after the one it starts from, rebuilds only
-- those rows, from the costed sales lines, instead of reading every arm of
-- the ledger views again for each month.
--
-- costs = 1 marks such a row: the cost of sales (3001), the stock it takes
-- and returns bring back (the sales documents' 1003 legs) and the part of
-- undistributed profit's leg (5002) that the cost of sales makes. Every
-- other row has costs = 0. A month may then hold two rows of an account;
-- the readers sum them.
ALTER TABLE pl_month_totals ADD COLUMN costs INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bs_month_totals ADD COLUMN costs INTEGER NOT NULL DEFAULT 0;

-- One row per sales line that has a unit cost of its month: its customer,
-- product and salesman as the cost of sales names them, and its quantity at
-- that cost, unsigned, as the cost of sales and the stock legs count it.
CREATE VIEW costed_sales_lines AS
SELECT h.djdate, h.djtypebh, ifnull(h.khdm, '') AS khdm, ifnull(l.spdm, '') AS spdm, ifnull(l.zydm, '') AS zydm,
       ifnull(l.a1, 0) * ifnull(c.cb, 0) AS je
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203');

-- The quantities the cost legs are valued from, per day and product: those
-- sold (201, 202) and those returned (203), and how many lines each sums.
-- A day's cost of sales is each product's net quantity at its unit cost of
-- the day's month (a product without one has no cost legs), so a cost run
-- values a month from these rows instead of from its sales lines. They are
-- rebuilt with the ledger totals of their days.
CREATE TABLE sales_cost_quantities (
    djdate     TEXT NOT NULL,
    spdm       TEXT COLLATE NOCASE,
    sold       REAL NOT NULL,
    returned   REAL NOT NULL,
    sold_n     INTEGER NOT NULL,
    returned_n INTEGER NOT NULL
);
CREATE INDEX sales_cost_quantities_djdate ON sales_cost_quantities (djdate, spdm);

-- The products whose unit cost of a month changed since the sales and the
-- profit analyses' totals of that month were built: their cost columns are
-- rebuilt for the codes those products' lines reach, and no other column.
CREATE TABLE cost_stale_products (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    spdm    TEXT NOT NULL COLLATE NOCASE,
    PRIMARY KEY (family, months, spdm)
) WITHOUT ROWID;

DROP TRIGGER t01a29_totals_insert;
DROP TRIGGER t01a29_totals_update;
DROP TRIGGER t01a29_totals_delete;
CREATE TRIGGER t01a29_totals_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
    INSERT INTO cost_stale_products (family, months, spdm) SELECT f, substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE NEW.months IS NOT NULL AND NEW.spdm IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cost_stale_products s WHERE s.family = f AND s.months = substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AND s.spdm = NEW.spdm);
END;
CREATE TRIGGER t01a29_totals_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN OLD.cb IS NOT NEW.cb OR OLD.spdm IS NOT NEW.spdm OR OLD.months IS NOT NEW.months BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
    INSERT INTO cost_stale_products (family, months, spdm) SELECT DISTINCT f, m, sp FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit'), (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS sp UNION SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm) WHERE m IS NOT NULL AND sp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cost_stale_products s WHERE s.family = f AND s.months = m AND s.spdm = sp);
END;
CREATE TRIGGER t01a29_totals_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
    INSERT INTO cost_stale_products (family, months, spdm) SELECT f, substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2), OLD.spdm FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE OLD.months IS NOT NULL AND OLD.spdm IS NOT NULL AND NOT EXISTS (SELECT 1 FROM cost_stale_products s WHERE s.family = f AND s.months = substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AND s.spdm = OLD.spdm);
END;

-- A kept book's stored months: a month whose costs wait for a rebuild is
-- rebuilt whole instead (its stored legs are of the old costs, and which
-- products changed is not known, so its analyses are rebuilt whole too); in the
-- others the cost of sales is all cost legs, and the stock's and
-- undistributed profit's legs are split by taking the cost legs out.
INSERT INTO month_totals_stale (months)
SELECT months FROM month_costs_stale WHERE months NOT IN (SELECT months FROM month_totals_stale);
DELETE FROM month_costs_stale;

UPDATE pl_month_totals SET costs = 1 WHERE bh = '3001';

CREATE TEMP TABLE cost_legs_of_months AS
SELECT substr(djdate, 1, 7) AS months,
       total(CASE WHEN djtypebh = '203' THEN je ELSE 0.0 END) AS dr,
       total(CASE WHEN djtypebh <> '203' THEN je ELSE 0.0 END) AS cr, count(*) AS n
FROM costed_sales_lines
WHERE substr(djdate, 1, 7) IN (SELECT months FROM bs_month_totals WHERE bh = '1003')
  AND substr(djdate, 1, 7) NOT IN (SELECT months FROM month_totals_stale)
GROUP BY 1;

UPDATE bs_month_totals AS t SET dr = t.dr - c.dr, cr = t.cr - c.cr, n = t.n - c.n
FROM temp.cost_legs_of_months c
WHERE t.rowid = (SELECT max(rowid) FROM bs_month_totals WHERE months = c.months AND bh = '1003');
INSERT INTO bs_month_totals (months, bh, kmdm, qc, dr, cr, n, costs)
SELECT months, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0, dr, cr, n, 1
FROM temp.cost_legs_of_months;

UPDATE bs_month_totals AS t SET dr = t.dr - p.je, n = t.n - p.n
FROM pl_month_totals p
WHERE p.costs = 1 AND p.months NOT IN (SELECT months FROM month_totals_stale)
  AND t.rowid = (SELECT max(rowid) FROM bs_month_totals WHERE months = p.months AND bh = '5002' AND costs = 0);
INSERT INTO bs_month_totals (months, bh, kmdm, qc, dr, cr, n, costs)
SELECT p.months, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0, p.je, 0.0, p.n, 1
FROM pl_month_totals p
WHERE p.costs = 1 AND p.months NOT IN (SELECT months FROM month_totals_stale)
  AND EXISTS (SELECT 1 FROM bs_month_totals b WHERE b.months = p.months AND b.bh = '5002' AND b.costs = 0);

DROP TABLE temp.cost_legs_of_months;

INSERT INTO sales_cost_quantities (djdate, spdm, sold, returned, sold_n, returned_n)
SELECT substr(h.djdate, 1, 10), l.spdm,
       total(CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) ELSE 0.0 END),
       total(CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0.0 END),
       sum(h.djtypebh <> '203'), sum(h.djtypebh = '203')
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
  AND substr(h.djdate, 1, 7) IN (SELECT months FROM pl_month_totals)
GROUP BY 1, l.spdm;
