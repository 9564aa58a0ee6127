-- Finance, accruals, commissions and payroll (area t05) of the delivered
-- database: expense vouchers, fund transfers, other income, accounting
-- vouchers, accrual and commission rules with the documents the rule engine
-- generates from them, accrual payments and transfers, salary items, salary
-- tables and salary payments, commission adjustments and openings.
--
-- Conventions as in t01.sql and t02.sql: heads unique by djbh, lines unique
-- by mxguid and joined to their head by djbh, missing amounts NULL. Rules
-- are found by their GUID gzguid, salary items by lmguid.

------------------------------------------------------------------ expense voucher heads
CREATE TABLE t05a01 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 901
    djdate      DATETIME,                  -- voucher date
    kmdm        TEXT COLLATE NOCASE,       -- money account paid from
    czydm       TEXT COLLATE NOCASE,       -- operator
    a4          TEXT COLLATE NOCASE,       -- remark (AES)
    je          REAL                       -- the lines' amounts (t05a02.a1) added up, kept by
                                           -- totals_heads.sql; null without lines
);
CREATE UNIQUE INDEX t05a01_djbh ON t05a01 (djbh);
CREATE INDEX t05a01_djdate ON t05a01 (djdate);
-- The voucher list's count and sum over a type and a range of days, by
-- paying account, from the index alone; a page ordered by date (then id,
-- the list's tie breaker) walks the index in the list's order.
CREATE INDEX t05a01_djtypebh_djdate ON t05a01 (djtypebh, djdate, id, djbh, kmdm, je);
CREATE INDEX t05a01_kmdm ON t05a01 (kmdm);

------------------------------------------------------------------ expense voucher lines
CREATE TABLE t05a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- voucher
    kmdm    TEXT COLLATE NOCASE,           -- expense account
    a1      REAL,                          -- amount
    zydm    TEXT COLLATE NOCASE            -- staff member the expense is booked to
);
CREATE UNIQUE INDEX t05a02_mxguid ON t05a02 (mxguid);
CREATE INDEX t05a02_djbh ON t05a02 (djbh);
CREATE INDEX t05a02_kmdm ON t05a02 (kmdm);

------------------------------------------------------------------ expense allocations
-- Shares of an expense line per customer and product.
CREATE TABLE t05a03 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid      TEXT COLLATE NOCASE,       -- row key (GUID)
    djbh        TEXT COLLATE NOCASE,       -- voucher
    zbmxguid    TEXT COLLATE NOCASE,       -- the expense line (t05a02.mxguid)
    khdm        TEXT COLLATE NOCASE,       -- customer
    spdm        TEXT COLLATE NOCASE,       -- product
    a1          REAL                       -- amount allotted
);
CREATE UNIQUE INDEX t05a03_mxguid ON t05a03 (mxguid);
CREATE INDEX t05a03_djbh ON t05a03 (djbh);
CREATE INDEX t05a03_zbmxguid ON t05a03 (zbmxguid);

------------------------------------------------------------------ fund transfers
-- One row per transfer; a row written without a number keeps djbh empty.
CREATE TABLE t05a05 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 902
    djdate      DATETIME,                  -- transfer date
    outkmdm     TEXT COLLATE NOCASE,       -- money account paid out of
    inkmdm      TEXT COLLATE NOCASE,       -- money account paid into
    a1          REAL,                      -- amount
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE,       -- operator
    mxguid      TEXT COLLATE NOCASE        -- row key (GUID)
);
CREATE UNIQUE INDEX t05a05_mxguid ON t05a05 (mxguid);
CREATE INDEX t05a05_djbh ON t05a05 (djbh);
CREATE INDEX t05a05_djdate ON t05a05 (djdate);
CREATE INDEX t05a05_outkmdm ON t05a05 (outkmdm);
CREATE INDEX t05a05_inkmdm ON t05a05 (inkmdm);

------------------------------------------------------------------ other income heads
CREATE TABLE t05a06 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 903
    djdate      DATETIME,                  -- document date
    kmdm        TEXT COLLATE NOCASE,       -- money account received into
    a1          TEXT COLLATE NOCASE,       -- staff codes of the lines, "\"-separated
    a2          TEXT COLLATE NOCASE,       -- partner codes of the lines, the same way
    a3          TEXT COLLATE NOCASE,       -- product codes of the lines, the same way
    a4          TEXT COLLATE NOCASE,       -- remark (AES)
    a5          REAL,                      -- total of the lines
    czydm       TEXT COLLATE NOCASE        -- operator who created it
);
CREATE UNIQUE INDEX t05a06_djbh ON t05a06 (djbh);
CREATE INDEX t05a06_djdate ON t05a06 (djdate);

------------------------------------------------------------------ other income lines
CREATE TABLE t05a07 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    kmdm    TEXT COLLATE NOCASE,           -- income account
    a1      REAL,                          -- amount
    dwdm    TEXT COLLATE NOCASE,           -- partner (a customer)
    zydm    TEXT COLLATE NOCASE,           -- staff member
    spdm    TEXT COLLATE NOCASE,           -- product
    a2      TEXT COLLATE NOCASE            -- summary
);
CREATE UNIQUE INDEX t05a07_mxguid ON t05a07 (mxguid);
CREATE INDEX t05a07_djbh ON t05a07 (djbh);
CREATE INDEX t05a07_kmdm ON t05a07 (kmdm);
CREATE INDEX t05a07_dwdm ON t05a07 (dwdm);

------------------------------------------------------------------ accounting voucher heads
CREATE TABLE t05a08 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 904
    djdate      DATETIME,                  -- voucher date
    a1          REAL,                      -- total of the debits
    czydm       TEXT COLLATE NOCASE,       -- operator
    a2          TEXT COLLATE NOCASE        -- remark (plain)
);
CREATE UNIQUE INDEX t05a08_djbh ON t05a08 (djbh);
CREATE INDEX t05a08_djdate ON t05a08 (djdate);

------------------------------------------------------------------ accounting voucher lines
CREATE TABLE t05a09 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- voucher
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    kmdm    TEXT COLLATE NOCASE,           -- account
    a1      REAL,                          -- debit
    a2      REAL                           -- credit
);
CREATE UNIQUE INDEX t05a09_mxguid ON t05a09 (mxguid);
CREATE INDEX t05a09_djbh ON t05a09 (djbh);
CREATE INDEX t05a09_kmdm ON t05a09 (kmdm);

------------------------------------------------------------------ accrual rules
-- The commission rules (t05a19) have the same columns.
CREATE TABLE t05a10 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule key (GUID)
    gzname  TEXT COLLATE NOCASE,           -- rule name
    kmdm    TEXT COLLATE NOCASE,           -- account the amounts are booked to
    jsrdm   TEXT COLLATE NOCASE,           -- handler (t01a06)
    ytfs    TEXT COLLATE NOCASE,           -- basis: "0" quantity, otherwise amount
    celj    BOOLEAN DEFAULT 0,             -- progressive tiers
    ytsj    TEXT COLLATE NOCASE,           -- "0" per document, "1" month, "2" quarter,
                                           -- "3" year
    yttype  TEXT COLLATE NOCASE,           -- source: "0" sales, "1" receipts
    khdm    TEXT COLLATE NOCASE,           -- customer the rule is limited to
    spdm    TEXT COLLATE NOCASE,           -- product the rule is limited to
    zydm    TEXT COLLATE NOCASE,           -- salesman the rule is limited to
    ytdx    TEXT COLLATE NOCASE,           -- the non-empty of khdm, spdm, zydm, "|"-joined
    sdate   DATETIME,                      -- first day the rule applies
    edate   DATETIME,                      -- last day
    a1      TEXT COLLATE NOCASE,           -- remark (AES)
    zt      BOOLEAN DEFAULT 0              -- enabled
);
CREATE UNIQUE INDEX t05a10_gzguid ON t05a10 (gzguid);
CREATE INDEX t05a10_kmdm ON t05a10 (kmdm);
CREATE INDEX t05a10_jsrdm ON t05a10 (jsrdm);

------------------------------------------------------------------ accrual rule tiers
-- The commission rule tiers (t05a20) have the same columns.
CREATE TABLE t05a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule
    mxguid  TEXT COLLATE NOCASE,           -- tier key (GUID)
    snum    REAL,                          -- lower bound, exclusive
    enum    REAL,                          -- upper bound, inclusive; -1 open
    ytbl    REAL                           -- rate: per unit, or a percentage of the amount
);
CREATE UNIQUE INDEX t05a11_mxguid ON t05a11 (mxguid);
CREATE INDEX t05a11_gzguid ON t05a11 (gzguid);

------------------------------------------------------------------ accrual documents
-- Written by the rule engine only; the commission documents (t05a21) have
-- the same columns.
CREATE TABLE t05a12 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1001
    djdate      DATETIME,                  -- source date, or the end of the period
    ywlx        TEXT COLLATE NOCASE,       -- the rule's source
    jsrdm       TEXT COLLATE NOCASE,       -- the rule's handler
    kmdm        TEXT COLLATE NOCASE,       -- the rule's account
    ytdx        TEXT COLLATE NOCASE,       -- the rule's object
    ywdjbh      TEXT COLLATE NOCASE,       -- source document of a per-document rule
    gzguid      TEXT COLLATE NOCASE,       -- rule
    ytsj        DATETIME,                  -- the same date as djdate
    a1          REAL,                      -- total accrued
    gldjbh      TEXT COLLATE NOCASE        -- source documents, ","-separated
);
CREATE UNIQUE INDEX t05a12_djbh ON t05a12 (djbh);
CREATE INDEX t05a12_djdate ON t05a12 (djdate);
-- The accrual list's count and sum over a range of days, by account,
-- handler or object, from the index alone.
CREATE INDEX t05a12_djdate_a1 ON t05a12 (djdate, a1, kmdm, jsrdm, ytdx);
CREATE INDEX t05a12_gzguid ON t05a12 (gzguid);
CREATE INDEX t05a12_kmdm ON t05a12 (kmdm);
-- The documents generated from one source document, found after it changed.
CREATE INDEX t05a12_ywdjbh ON t05a12 (ywdjbh);

------------------------------------------------------------------ accrual document lines
-- One line per customer, product and salesman; the commission lines
-- (t05a22) have the same columns.
CREATE TABLE t05a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- head
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    khdm    TEXT COLLATE NOCASE,           -- customer
    spdm    TEXT COLLATE NOCASE,           -- product
    zydm    TEXT COLLATE NOCASE,           -- salesman
    a1      REAL,                          -- base quantity
    a2      REAL,                          -- base amount
    a3      REAL,                          -- accrued per unit of the base
    a4      REAL                           -- accrued amount
);
CREATE UNIQUE INDEX t05a13_mxguid ON t05a13 (mxguid);
CREATE INDEX t05a13_djbh ON t05a13 (djbh);
CREATE INDEX t05a13_khdm ON t05a13 (khdm);

------------------------------------------------------------------ accrual payment heads
CREATE TABLE t05a14 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1002
    djdate      DATETIME,                  -- payment date
    kmdm        TEXT COLLATE NOCASE,       -- money account paid from
    zydm        TEXT COLLATE NOCASE,       -- handler whose accruals are paid
    fykm        TEXT COLLATE NOCASE,       -- account the rules were narrowed to
    a1          REAL,                      -- total paid
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE        -- operator who created it
);
CREATE UNIQUE INDEX t05a14_djbh ON t05a14 (djbh);
CREATE INDEX t05a14_djdate ON t05a14 (djdate);
CREATE INDEX t05a14_zydm ON t05a14 (zydm);

------------------------------------------------------------------ accrual payment lines
CREATE TABLE t05a15 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    gzguid  TEXT COLLATE NOCASE,           -- accrual rule paid
    a1      REAL                           -- amount paid on the rule
);
CREATE UNIQUE INDEX t05a15_mxguid ON t05a15 (mxguid);
CREATE INDEX t05a15_djbh ON t05a15 (djbh);
CREATE INDEX t05a15_gzguid ON t05a15 (gzguid);

------------------------------------------------------------------ accrual openings
CREATE TABLE t05a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- accrual rule
    a1      REAL                           -- owed under the rule at the start
);
CREATE UNIQUE INDEX t05a16_gzguid ON t05a16 (gzguid);

------------------------------------------------------------------ accrual balance transfers
-- A row written without a number keeps djbh empty.
CREATE TABLE t05a17 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1003
    djdate      DATETIME,                  -- document date
    oldgzguid   TEXT COLLATE NOCASE,       -- rule the balance is taken from
    newgzguid   TEXT COLLATE NOCASE,       -- rule it is moved to
    a1          REAL,                      -- amount moved
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE        -- operator
);
CREATE INDEX t05a17_djbh ON t05a17 (djbh);
CREATE INDEX t05a17_djdate ON t05a17 (djdate);
CREATE INDEX t05a17_oldgzguid ON t05a17 (oldgzguid);
CREATE INDEX t05a17_newgzguid ON t05a17 (newgzguid);

------------------------------------------------------------------ rule run records
-- Kept by the rule engine: a period mark (gzguid of the rule) or the rule's
-- last run (gzguid followed by "_last").
CREATE TABLE t05a18 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid      TEXT COLLATE NOCASE,       -- rule, or rule + "_last"
    datetype    DATETIME,                  -- end of the period
    flag        BOOLEAN DEFAULT 0          -- a period waiting to be generated again
);
CREATE INDEX t05a18_gzguid ON t05a18 (gzguid, datetype);

------------------------------------------------------------------ commission rules
CREATE TABLE t05a19 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule key (GUID)
    gzname  TEXT COLLATE NOCASE,           -- rule name
    kmdm    TEXT COLLATE NOCASE,           -- account the commission is booked to
    jsrdm   TEXT COLLATE NOCASE,           -- handler who earns the commission
    ytfs    TEXT COLLATE NOCASE,           -- basis: "0" quantity, otherwise amount
    celj    BOOLEAN DEFAULT 0,             -- progressive tiers
    ytsj    TEXT COLLATE NOCASE,           -- "0" per document, "1" month, "2" quarter,
                                           -- "3" year
    yttype  TEXT COLLATE NOCASE,           -- source: "0" sales, "1" receipts
    khdm    TEXT COLLATE NOCASE,           -- customer the rule is limited to
    spdm    TEXT COLLATE NOCASE,           -- product the rule is limited to
    zydm    TEXT COLLATE NOCASE,           -- salesman the rule is limited to
    ytdx    TEXT COLLATE NOCASE,           -- the non-empty of khdm, spdm, zydm, "|"-joined
    sdate   DATETIME,                      -- first day the rule applies
    edate   DATETIME,                      -- last day
    a1      TEXT COLLATE NOCASE,           -- remark (AES)
    zt      BOOLEAN DEFAULT 0              -- enabled
);
CREATE UNIQUE INDEX t05a19_gzguid ON t05a19 (gzguid);
CREATE INDEX t05a19_jsrdm ON t05a19 (jsrdm);

------------------------------------------------------------------ commission rule tiers
CREATE TABLE t05a20 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule
    mxguid  TEXT COLLATE NOCASE,           -- tier key (GUID)
    snum    REAL,                          -- lower bound, exclusive
    enum    REAL,                          -- upper bound, inclusive; -1 open
    ytbl    REAL                           -- rate: per unit, or a percentage of the amount
);
CREATE UNIQUE INDEX t05a20_mxguid ON t05a20 (mxguid);
CREATE INDEX t05a20_gzguid ON t05a20 (gzguid);

------------------------------------------------------------------ commission documents
-- Written by the rule engine only.
CREATE TABLE t05a21 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1103
    djdate      DATETIME,                  -- source date, or the end of the period
    ywlx        TEXT COLLATE NOCASE,       -- the rule's source
    jsrdm       TEXT COLLATE NOCASE,       -- the rule's handler
    kmdm        TEXT COLLATE NOCASE,       -- the rule's account
    ytdx        TEXT COLLATE NOCASE,       -- the rule's object
    ywdjbh      TEXT COLLATE NOCASE,       -- source document of a per-document rule
    gzguid      TEXT COLLATE NOCASE,       -- rule
    ytsj        DATETIME,                  -- the same date as djdate
    a1          REAL,                      -- total commission
    gldjbh      TEXT COLLATE NOCASE        -- source documents, ","-separated
);
CREATE UNIQUE INDEX t05a21_djbh ON t05a21 (djbh);
-- By date and number: the commission list reads its pages in this order,
-- and its count and net sum by handler from the index alone.
CREATE INDEX t05a21_djdate ON t05a21 (djdate, djbh, a1, jsrdm);
CREATE INDEX t05a21_gzguid ON t05a21 (gzguid);
CREATE INDEX t05a21_jsrdm ON t05a21 (jsrdm);
CREATE INDEX t05a21_ywdjbh ON t05a21 (ywdjbh);

------------------------------------------------------------------ commission document lines
CREATE TABLE t05a22 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- head
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    khdm    TEXT COLLATE NOCASE,           -- customer
    spdm    TEXT COLLATE NOCASE,           -- product
    zydm    TEXT COLLATE NOCASE,           -- salesman
    a1      REAL,                          -- base quantity
    a2      REAL,                          -- base amount
    a3      REAL,                          -- commission per unit of the base
    a4      REAL                           -- commission amount
);
CREATE UNIQUE INDEX t05a22_mxguid ON t05a22 (mxguid);
CREATE INDEX t05a22_djbh ON t05a22 (djbh);

------------------------------------------------------------------ salary items
-- The columns of the salary table. Not business data: the initialisation
-- keeps them.
CREATE TABLE t05a23 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    lmguid      TEXT COLLATE NOCASE,       -- item key (GUID)
    lm          TEXT COLLATE NOCASE,       -- item name (plain)
    lb          TEXT COLLATE NOCASE,       -- "0" addition, otherwise deduction
    zt          BOOLEAN DEFAULT 0,         -- enabled
    flag        TEXT COLLATE NOCASE,
    showindex   INTEGER                    -- column order
);
CREATE UNIQUE INDEX t05a23_lmguid ON t05a23 (lmguid);
CREATE INDEX t05a23_showindex ON t05a23 (showindex);

------------------------------------------------------------------ salary table heads
CREATE TABLE t05a24 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1101
    djdate      DATETIME,                  -- date of the table
    gzmonth     TEXT COLLATE NOCASE,       -- salary month 'yyyy-MM'
    czydm       TEXT COLLATE NOCASE,       -- operator
    a1          TEXT COLLATE NOCASE        -- remark (AES)
);
CREATE UNIQUE INDEX t05a24_djbh ON t05a24 (djbh);
CREATE INDEX t05a24_gzmonth ON t05a24 (gzmonth);
CREATE INDEX t05a24_djdate ON t05a24 (djdate);

------------------------------------------------------------------ salary table lines
-- One line per employee and item; deductions are stored positive.
CREATE TABLE t05a25 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    zydm    TEXT COLLATE NOCASE,           -- employee
    lmguid  TEXT COLLATE NOCASE,           -- salary item (t05a23)
    a1      REAL                           -- amount
);
CREATE UNIQUE INDEX t05a25_mxguid ON t05a25 (mxguid);
CREATE INDEX t05a25_djbh ON t05a25 (djbh, zydm, lmguid);
CREATE INDEX t05a25_lmguid ON t05a25 (lmguid);

------------------------------------------------------------------ salary payment heads
CREATE TABLE t05a26 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1102
    djdate      DATETIME,                  -- payment date
    kmdm        TEXT COLLATE NOCASE,       -- money account paid from
    a1          REAL,                      -- total paid
    czydm       TEXT COLLATE NOCASE,       -- operator who made it
    zddate      DATETIME,                  -- when it was first stored
    a2          TEXT COLLATE NOCASE        -- remark (AES)
);
CREATE UNIQUE INDEX t05a26_djbh ON t05a26 (djbh);
CREATE INDEX t05a26_djdate ON t05a26 (djdate);

------------------------------------------------------------------ salary payment lines
CREATE TABLE t05a27 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- head
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    zydm    TEXT COLLATE NOCASE,           -- employee paid
    a1      REAL                           -- amount paid
);
CREATE UNIQUE INDEX t05a27_mxguid ON t05a27 (mxguid);
CREATE INDEX t05a27_djbh ON t05a27 (djbh);
CREATE INDEX t05a27_zydm ON t05a27 (zydm);

------------------------------------------------------------------ commission adjustments
CREATE TABLE t05a28 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1104
    djdate      DATETIME,                  -- date of the adjustment
    zydm        TEXT COLLATE NOCASE,       -- staff member adjusted
    tzlx        TEXT COLLATE NOCASE,       -- "0" raises, "1" lowers the commission
    a1          REAL,                      -- amount, without sign
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE        -- operator
);
CREATE UNIQUE INDEX t05a28_djbh ON t05a28 (djbh);
-- By date and number: the commission list reads its pages in this order.
CREATE INDEX t05a28_djdate ON t05a28 (djdate, djbh);
CREATE INDEX t05a28_zydm ON t05a28 (zydm);

------------------------------------------------------------------ commission openings
CREATE TABLE t05a29 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- commission rule
    a1      REAL                           -- owed under the rule at the start
);
CREATE UNIQUE INDEX t05a29_gzguid ON t05a29 (gzguid);
