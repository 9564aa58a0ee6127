-- Version 1 of the layout, frozen (db/schema/README.md). Later steps
-- replaced the marks and triggers described below: marks now name days as
-- well as months and are written with ON CONFLICT DO NOTHING. The layout as
-- it stands is db/current.sql.
--
-- Stored monthly totals of the ledger rows, so that balances and statements
-- over years read a few rows per account and month instead of every
-- document line since the book began.
--
-- pl_month_totals holds, per month ('yyyy-mm') and account, the sum and
-- count of the pl_rows amounts; bs_month_totals the sums of the gl_bs
-- openings, debits and credits (the openings under '1900-01'). Both are a
-- cache of the views: they are rebuilt from the views for every month named
-- in month_totals_stale before a report reads them ('*' there means every
-- month). The triggers below mark a month stale whenever a row that the
-- views read for that month is written, whoever writes it: document saves,
-- the cost recomputation, the rule engine, a restore's checks or a tool.
-- A mark is written only when it is not there yet, never through a
-- conflict clause: the clause of the statement that fires a trigger (an
-- upsert of the cost run, say) would override the trigger's own.
-- (Version 1's way: the marks as written now are in db/current.sql.)
CREATE TABLE pl_month_totals (
    months  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    je      REAL NOT NULL,
    n       INTEGER NOT NULL
);
CREATE INDEX pl_month_totals_months ON pl_month_totals (months, bh);

CREATE TABLE bs_month_totals (
    months  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    qc      REAL NOT NULL,
    dr      REAL NOT NULL,
    cr      REAL NOT NULL,
    n       INTEGER NOT NULL
);
CREATE INDEX bs_month_totals_months ON bs_month_totals (months, bh);

-- money_day_totals holds, per day, document type and money account, what
-- the money views hold: inc the sum of IncreaseCurrency's je, dec that of
-- ReduceCurrency's, n the count of their rows (a leg that nets to 0 is in
-- neither and not counted). The openings are the rows dated 1900-01-01.
-- inc_low and dec_low are what the stored sums leave out of the exact sums
-- of the legs, so that a sum over several days and accounts that adds them
-- too is the sum of the legs themselves, to the last digit. It is rebuilt
-- with the other totals of its month, so the fund detail reads a few rows a
-- day instead of every leg of its period.
CREATE TABLE money_day_totals (
    djdate    TEXT NOT NULL,
    djtypebh  TEXT,
    bh        TEXT,
    kmdm      TEXT,
    inc       REAL NOT NULL,
    dec       REAL NOT NULL,
    inc_low   REAL NOT NULL,
    dec_low   REAL NOT NULL,
    n         INTEGER NOT NULL
);
CREATE INDEX money_day_totals_djdate ON money_day_totals (djdate, bh);

-- accrual_day_totals holds, per day, document, document type and name,
-- account, accrual object and handler, what EstimateExtract0511 holds: qc,
-- yt and zf the sums of its qcje, ytje and zfje. qc_low, yt_low and zf_low
-- are what the stored sums leave out of the exact sums of the rows, as in
-- money_day_totals. It is rebuilt with the other totals of its month (the
-- rules' openings under '1900-01'), so the accrual movement list reads one
-- row per line instead of every accrual, payment and transfer row.
CREATE TABLE accrual_day_totals (
    djdate    NOT NULL,
    djbh,
    djtypebh,
    djname,
    kmdm      COLLATE NOCASE,
    ytdx,
    jsrdm,
    qc        REAL NOT NULL,
    yt        REAL NOT NULL,
    zf        REAL NOT NULL,
    qc_low    REAL NOT NULL,
    yt_low    REAL NOT NULL,
    zf_low    REAL NOT NULL
);
CREATE INDEX accrual_day_totals_djdate ON accrual_day_totals (djdate);

-- expense_rows holds GetFytj's rows, the expense rows but the cost of sales
-- and the taxes, as the view gives them month by month (its text columns
-- compare without regard to case, as the view's do). It is rebuilt with the
-- other totals of its month, so the expense detail filters, sorts and sums
-- stored rows instead of reading every arm of the income and expense rows.
CREATE TABLE expense_rows (
    djdate    COLLATE NOCASE,
    djtypebh  COLLATE NOCASE,
    djbh      COLLATE NOCASE,
    kmdm      COLLATE NOCASE,
    khdm      COLLATE NOCASE,
    spdm      COLLATE NOCASE,
    zydm      COLLATE NOCASE,
    je,
    mxguid    COLLATE NOCASE
);
-- The expense detail's range of days with every column it filters and orders
-- by: its count and its page's row keys are read from the index alone, and
-- so are a month's rows when the month is rebuilt.
CREATE INDEX expense_rows_djdate ON expense_rows (djdate, je, djbh, khdm, mxguid, kmdm, spdm, zydm, djtypebh);
-- A page ordered by the customer's, the product's or the staff member's name
-- counts each one's rows in the range of days along the index led by its
-- code, and the rows naming none (an empty code) are read in the list's
-- further order (date, document, line, ...) along the same index.
CREATE INDEX expense_rows_khdm ON expense_rows (khdm, djdate, djbh, mxguid, kmdm, spdm, zydm, je);
CREATE INDEX expense_rows_spdm ON expense_rows (spdm, djdate, djbh, mxguid, kmdm, khdm, zydm, je);
CREATE INDEX expense_rows_zydm ON expense_rows (zydm, djdate, djbh, mxguid, kmdm, khdm, spdm, je);

CREATE TABLE month_totals_stale (
    months  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

-- The months whose unit costs (t01a29) were written since their totals were
-- built. A unit cost moves only the cost of sales (3001), the stock (1003)
-- and through them undistributed profit (5002), so such a month rebuilds
-- just those accounts' totals: a back-dated change makes the cost run
-- rewrite the costs of every later month, and a rebuild of each later month
-- whole would read a year of document lines again. A month also marked in
-- month_totals_stale is rebuilt whole, which clears this mark too.
CREATE TABLE month_costs_stale (
    months  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

-- The months whose analysis totals (family 'receivables': totals_accounts.sql,
-- 'sales': totals_sales.sql, 'profit': totals_profit.sql) are older than the
-- documents. Rebuilding a month of the totals above marks it for every
-- family; a family's months are rebuilt only when a report of that family
-- reads them, so a save followed by a ledger report pays only for the
-- ledger's totals.
CREATE TABLE analysis_totals_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    PRIMARY KEY (family, months)
) WITHOUT ROWID;

------------------------------------------------------------------ what moves every month
-- The chart: a new, removed or recoded account can change which account a
-- leg of any month lands on; the openings, leaf flags and levels only move
-- the opening rows.
CREATE TRIGGER t01a08_totals_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a08_totals_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a08_totals_recode AFTER UPDATE OF kmdm, bh, glkm ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a08_totals_opening AFTER UPDATE OF a16, isLeaf, level ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

------------------------------------------------------------------ what moves some months
-- Monthly unit costs move the cost of sales and the stock of their month
-- (month_costs_stale above).
CREATE TRIGGER t01a29_totals_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
END;
CREATE TRIGGER t01a29_totals_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN OLD.cb IS NOT NEW.cb OR OLD.spdm IS NOT NEW.spdm OR OLD.months IS NOT NEW.months BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
END;
CREATE TRIGGER t01a29_totals_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_costs_stale);
END;

-- An invoicing unit's rate moves the deducted input tax of its invoices.
CREATE TRIGGER t01a07_totals_insert AFTER INSERT ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm = NEW.kpdwdm) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a07_totals_update AFTER UPDATE OF kpdwdm, a10 ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm IN (OLD.kpdwdm, NEW.kpdwdm)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a07_totals_delete AFTER DELETE ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm = OLD.kpdwdm) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- An accrual rule's account decides the payable its payments and transfers
-- lower; its account, object and handler are those of its opening,
-- payment and transfer rows in the accrual totals.
CREATE TRIGGER t05a10_totals_insert AFTER INSERT ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = NEW.gzguid
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE NEW.gzguid IN (oldgzguid, newgzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid = NEW.gzguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a10_totals_update AFTER UPDATE OF gzguid, kmdm, ytdx, jsrdm ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid IN (OLD.gzguid, NEW.gzguid)
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE oldgzguid IN (OLD.gzguid, NEW.gzguid) OR newgzguid IN (OLD.gzguid, NEW.gzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid IN (OLD.gzguid, NEW.gzguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a10_totals_delete AFTER DELETE ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = OLD.gzguid
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE OLD.gzguid IN (oldgzguid, newgzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid = OLD.gzguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- A rule's opening is an accrual row of the openings' month.
CREATE TRIGGER t05a16_totals_insert AFTER INSERT ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a16_totals_update AFTER UPDATE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a16_totals_delete AFTER DELETE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
-- A document type's name is the name of the accrual rows of that type.
CREATE TRIGGER t01a24_totals_rename AFTER UPDATE OF djtypebh, djname ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a24_totals_delete AFTER DELETE ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- A wage item's kind decides the sign of its salary lines.
CREATE TRIGGER t05a23_totals_insert AFTER INSERT ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = NEW.lmguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a23_totals_update AFTER UPDATE OF lmguid, lb ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid IN (OLD.lmguid, NEW.lmguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a23_totals_delete AFTER DELETE ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = OLD.lmguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

------------------------------------------------------------------ documents
-- A document marks the months of its dates (a payment date apart from the
-- document's own where it has one); a line marks its head's month. An
-- update marks the months before and after it.
CREATE TRIGGER t03a01_totals_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a01_totals_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_totals_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_totals_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a04_totals_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a04_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm, kmdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a04_totals_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a12_totals_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a12_totals_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a24_totals_insert AFTER INSERT ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a24_totals_update AFTER UPDATE OF gzmonth, djbh, djtypebh ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a24_totals_delete AFTER DELETE ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a21_totals_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a21_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a21_totals_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a12_totals_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a12_totals_delete AFTER DELETE ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a01_totals_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a01_totals_update AFTER UPDATE OF djdate, djbh, kpdwdm, sfzjgp ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a01_totals_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a14_totals_insert AFTER INSERT ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a14_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a14_totals_delete AFTER DELETE ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a26_totals_insert AFTER INSERT ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a26_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a26_totals_delete AFTER DELETE ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a01_totals_insert AFTER INSERT ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a01_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a01_totals_delete AFTER DELETE ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a06_totals_insert AFTER INSERT ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a06_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a06_totals_delete AFTER DELETE ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a08_totals_insert AFTER INSERT ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a08_totals_update AFTER UPDATE OF djdate, djbh ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a08_totals_delete AFTER DELETE ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_totals_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_totals_update AFTER UPDATE OF djdate, a1, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_totals_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a03_totals_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a03_totals_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a03_totals_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a15_totals_insert AFTER INSERT ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a15_totals_update AFTER UPDATE OF djdate, a1, kmdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a15_totals_delete AFTER DELETE ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a05_totals_insert AFTER INSERT ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a05_totals_update AFTER UPDATE OF djdate, a1, inkmdm, outkmdm ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a05_totals_delete AFTER DELETE ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a17_totals_insert AFTER INSERT ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a17_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a17_totals_delete AFTER DELETE ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a28_totals_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a28_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a28_totals_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_totals_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_totals_update AFTER UPDATE OF djbh, spdm, a1, a2, a4, a5, a6 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_totals_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a02_totals_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a02_totals_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8 ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a02_totals_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_totals_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_totals_update AFTER UPDATE OF djbh, mxguid, xsmxguid, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a05_totals_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a13_totals_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a13_totals_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a25_totals_insert AFTER INSERT ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a25_totals_update AFTER UPDATE OF djbh, mxguid, zydm, lmguid, a1 ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a25_totals_delete AFTER DELETE ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a22_totals_delete AFTER DELETE ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a13_totals_delete AFTER DELETE ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a02_totals_insert AFTER INSERT ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a02_totals_update AFTER UPDATE OF djbh, a1, a2 ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t04a02_totals_delete AFTER DELETE ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a15_totals_insert AFTER INSERT ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a15_totals_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a15_totals_delete AFTER DELETE ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a27_totals_insert AFTER INSERT ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a27_totals_update AFTER UPDATE OF djbh, a1 ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a27_totals_delete AFTER DELETE ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a02_totals_insert AFTER INSERT ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a02_totals_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a02_totals_delete AFTER DELETE ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a03_totals_insert AFTER INSERT ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a03_totals_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a03_totals_delete AFTER DELETE ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a07_totals_insert AFTER INSERT ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a07_totals_update AFTER UPDATE OF djbh, kmdm, a1 ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a07_totals_delete AFTER DELETE ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a09_totals_insert AFTER INSERT ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a09_totals_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t05a09_totals_delete AFTER DELETE ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;

-- A receipt's discount is an expense row under the product and salesman of
-- the sale line, adjustment or opening entry it settles, and a purchase
-- payment's discount one under its purchase's product: a change to those
-- marks the months of the receipts and payments that read them.
CREATE TRIGGER t03a02_expense_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a02_expense_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_expense_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t03a07_expense_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a18_expense_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a18_expense_update AFTER UPDATE OF jldm, spdm, zydm ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.jldm, NEW.jldm)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t01a18_expense_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_expense_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 7) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_expense_update AFTER UPDATE OF djbh, spdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 7) AS m FROM t02a03 p WHERE p.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
CREATE TRIGGER t02a01_expense_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 7) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh) WHERE m IS NOT NULL AND m NOT IN (SELECT months FROM month_totals_stale);
END;
