-- Stored monthly totals of the profit analyses by customer, drug and
-- salesman, so that a period of years reads a few rows per entity and month
-- instead of every sales, flow and voucher line of it. They are rebuilt with
-- the other totals of their month (month_totals_stale); the triggers below
-- mark the months of the columns and tables only these totals read.
--
-- entity names what a row is grouped by: 'khdm' (customer), 'spdm' (drug)
-- or 'zydm' (salesman, an absent one as ''); code is that code ('' for
-- none). Every amount comes with its *_low: what the stored sum leaves out
-- of the exact sum of the rows, as in money_day_totals, so that a sum over
-- months that adds both is the sum of the rows themselves.

-- The sources with a fixed column, one column each: sales income, rebate
-- income, other income (4003), cost of sales, business expenses (the
-- entity's own form), accrued expenses and the output tax of sales.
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
    yysj_low  REAL NOT NULL
);
CREATE INDEX profit_month_totals_months ON profit_month_totals (entity, months);
-- The profit analyses read an entity's rows per code, in this order and
-- from the index alone, so their grouping needs no sort.
CREATE INDEX profit_month_totals_code ON profit_month_totals (entity, code, months, xssr, flsr, qtsr, xscb, jyfy,
                                                              ytfy, yysj, xssr_low, flsr_low, qtsr_low, xscb_low,
                                                              jyfy_low, ytfy_low, yysj_low);

-- Other income and expense vouchers under their level-2 account bh.
CREATE TABLE profit_account_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    bh      TEXT NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL
);
CREATE INDEX profit_account_month_totals_months ON profit_account_month_totals (entity, months);

-- The taxes taken at the rate a product (and distributor) has at the end
-- of a period, stored untaxed: kind 's' the flow lines' output tax base per
-- distributor (pskhdm) and product, kind 'p' the input tax base of flow
-- lines and terminal sales per product (pskhdm '').
CREATE TABLE profit_tax_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    kind    TEXT NOT NULL,
    pskhdm  TEXT,
    spdm    TEXT,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL
);
CREATE INDEX profit_tax_month_totals_months ON profit_tax_month_totals (entity, months);

-- The latest rate key 'date|rate' of each month: kind 's' per distributor
-- and product over invoiced distribution sales, kind 'p' per product over
-- purchases (khdm '').
CREATE TABLE profit_rate_months (
    months  TEXT NOT NULL,
    kind    TEXT NOT NULL,
    khdm    TEXT,
    spdm    TEXT,
    k       TEXT
);
CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months);
-- The latest key of every pair up to a month read from the index alone, in
-- pair order.
CREATE INDEX profit_rate_months_keys ON profit_rate_months (kind, khdm, spdm, months, k);

------------------------------------------------------------------ marks
-- The customer of a sale, the invoiced flag and salesman of its lines.
CREATE TRIGGER t03a01_profit_update AFTER UPDATE OF khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m UNION SELECT substr(NEW.djdate, 1, 7)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_profit_update AFTER UPDATE OF a3, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- The customer, product and salesman of a receivable adjustment.
CREATE TRIGGER t03a07_profit_update AFTER UPDATE OF khdm, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m UNION SELECT substr(NEW.djdate, 1, 7)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- The product of a purchase line.
CREATE TRIGGER t02a02_profit_update AFTER UPDATE OF spdm ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- The partner, product and salesman of an other-income line.
CREATE TRIGGER t05a07_profit_update AFTER UPDATE OF dwdm, spdm, zydm ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a06 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- Flow documents: a line marks the month of its delivery date, a head the
-- months of its lines.
CREATE TRIGGER t03a09_profit_insert AFTER INSERT ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.psdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a09_profit_update AFTER UPDATE OF djbh, psdate, khdm, lx, a1, a2, zydm ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m UNION SELECT substr(NEW.psdate, 1, 7)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a09_profit_delete AFTER DELETE ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a08_profit_insert AFTER INSERT ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a08_profit_update AFTER UPDATE OF djbh, khdm, spdm ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a08_profit_delete AFTER DELETE ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
