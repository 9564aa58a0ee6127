-- Stored monthly totals of the sales lines per customer, per product and
-- per salesman, so that the sales trends and comparisons over years read a
-- few rows per entity and month instead of every sales line.
--
-- sales_month_totals holds, per month ('yyyy-mm' of the document date),
-- entity column ('khdm' the document's customer, 'spdm' the line's
-- product, 'zydm' the line's salesman), document type (201, 202, 203) and
-- code, the sums of the lines' quantities (sl, a missing quantity 0) and
-- amounts (je, quantity times price, a missing one 0), unsigned, and their
-- count. sl_low and je_low are what the stored sums leave out of the exact
-- sums of the lines, so that a sum that adds them too is the sum of the
-- lines themselves, to the last digit. cb is the cost of the lines at their
-- product's own unit cost of the month (t01a29), summed per product first
-- and then multiplied, as the statistics cost a (product, month) group;
-- cb_low what that sum leaves out. Lines of a product without a cost row of
-- their month are not in cb: uncosted_month_totals keeps their quantities,
-- costed when read at the latest earlier cost (which may change without
-- touching this month). It is rebuilt with the other totals
-- of its month (month_totals_stale): the triggers of totals.sql mark a
-- sales document's months when its date, type, number or its lines'
-- quantities, prices and products change, those of totals_profit.sql when
-- its customer or a line's salesman changes.
CREATE TABLE sales_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    djtypebh  TEXT COLLATE NOCASE,
    code      TEXT COLLATE NOCASE,
    sl        REAL NOT NULL,
    je        REAL NOT NULL,
    sl_low    REAL NOT NULL,
    je_low    REAL NOT NULL,
    n         INTEGER NOT NULL,
    cb        REAL NOT NULL,
    cb_low    REAL NOT NULL
);
CREATE INDEX sales_month_totals_entity ON sales_month_totals (entity, months);
-- The trends and statistics read an entity's rows per code and month in
-- this order, from the index alone, so their grouping needs no sort.
CREATE INDEX sales_month_totals_code
    ON sales_month_totals (entity, code, months, djtypebh, sl, je, sl_low, je_low, cb, cb_low);

-- pure_month_totals holds the same sums of the pure-sales rows
-- (pure_sales_rows: terminal sales and returns, and the terminal lines of
-- the distributors' flow documents), per month of the row's date (a flow
-- line's delivery date), entity column ('khdm', 'spdm', 'zydm'), source
-- ('xs' a sales line, 'lx' a flow line), document type and code. Flow
-- lines mark the months of their delivery dates through the triggers of
-- totals_profit.sql; a flow document's type and date, which only these
-- totals read, through the one below. A flow line is costed at its flow
-- document's month: cb holds it only where that is the month it is stored
-- under, uncosted_month_totals otherwise.
CREATE TABLE pure_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    src       TEXT NOT NULL,
    djtypebh  TEXT COLLATE NOCASE,
    code      TEXT COLLATE NOCASE,
    sl        REAL NOT NULL,
    je        REAL NOT NULL,
    sl_low    REAL NOT NULL,
    je_low    REAL NOT NULL,
    n         INTEGER NOT NULL,
    cb        REAL NOT NULL,
    cb_low    REAL NOT NULL
);
CREATE INDEX pure_month_totals_entity ON pure_month_totals (entity, months);
CREATE INDEX pure_month_totals_code
    ON pure_month_totals (entity, code, months, src, djtypebh, sl, je, sl_low, je_low, cb, cb_low);

-- The quantities the two tables above hold but leave out of cb: per table
-- ('sales', 'pure'), month, entity, source, type and code, per product and
-- the month 'yyyyMM' whose unit cost applies (cm), the summed quantity.
CREATE TABLE uncosted_month_totals (
    totals    TEXT NOT NULL,
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    src       TEXT NOT NULL,
    djtypebh  TEXT COLLATE NOCASE,
    code      TEXT COLLATE NOCASE,
    spdm      TEXT COLLATE NOCASE,
    cm        TEXT,
    sl        REAL NOT NULL
);
CREATE INDEX uncosted_month_totals_entity ON uncosted_month_totals (totals, entity, months);

CREATE TRIGGER t03a08_pure_totals_type AFTER UPDATE OF djtypebh, djdate ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
