-- Base data and system tables (area t01) of the delivered database.
--
-- Conventions shared by every table of the book:
--   * id is the AutoNumber row key.
--   * Text columns compare without regard to case (COLLATE NOCASE), as the
--     stored codes, keys and names always have.
--   * Yes/No columns are BOOLEAN holding 0 or 1, default 0.
--   * Dates are 'yyyy-mm-dd' texts, date-times 'yyyy-mm-dd hh:nn:ss' texts,
--     both declared DATETIME.
--   * Whole numbers are INTEGER, amounts, prices, quantities and rates REAL;
--     counters and balances that the code adds to start at 0.
--   * Columns marked "AES" hold Base64 text encrypted with the book's key.
-- The base-data tables take any column the pages send by name, so their
-- numbered columns run without gaps up to the highest one in use; a numbered
-- column that nothing names a meaning for is plain text.

------------------------------------------------------------------ suppliers
CREATE TABLE t01a01 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gysdm   TEXT COLLATE NOCASE,           -- supplier code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- supplier number shown to the user
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,           -- short name (AES)
    a5      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a6      TEXT COLLATE NOCASE,           -- a6..a15: descriptive columns (AES)
    a7      TEXT COLLATE NOCASE,
    a8      TEXT COLLATE NOCASE,
    a9      TEXT COLLATE NOCASE,
    a10     TEXT COLLATE NOCASE,
    a11     TEXT COLLATE NOCASE,
    a12     TEXT COLLATE NOCASE,
    a13     TEXT COLLATE NOCASE,
    a14     TEXT COLLATE NOCASE,
    a15     TEXT COLLATE NOCASE,
    a16     TEXT COLLATE NOCASE,
    a17     TEXT COLLATE NOCASE,
    a18     DATETIME,                      -- created
    a19     TEXT COLLATE NOCASE,
    a20     DATETIME,                      -- last changed
    a21     BOOLEAN DEFAULT 0,
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,           -- creating operator
    xgrdm   TEXT COLLATE NOCASE            -- last changing operator
);
CREATE UNIQUE INDEX t01a01_gysdm ON t01a01 (gysdm);
CREATE INDEX t01a01_a2 ON t01a01 (a2);
-- The next number of the list (MakeCustomBH) is the largest numeric value.
CREATE INDEX t01a01_a2_number ON t01a01 (CAST(a2 AS REAL));

------------------------------------------------------------------ customers
-- One tree: bh is the path code (three digits per level), parent the
-- parent's bh ("0" at the top), isLeaf the number of children.
CREATE TABLE t01a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    khdm    TEXT COLLATE NOCASE,           -- customer code (GUID)
    bh      TEXT COLLATE NOCASE,
    parent  TEXT COLLATE NOCASE,
    level   INTEGER DEFAULT 0,
    isLeaf  INTEGER DEFAULT 0,
    a1      TEXT COLLATE NOCASE,           -- customer number shown to the user
    a2      TEXT COLLATE NOCASE,
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,
    a5      TEXT COLLATE NOCASE,
    a6      TEXT COLLATE NOCASE,           -- short name (AES)
    a7      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a8      TEXT COLLATE NOCASE,           -- a8..a16: descriptive columns (AES)
    a9      TEXT COLLATE NOCASE,
    a10     TEXT COLLATE NOCASE,
    a11     TEXT COLLATE NOCASE,
    a12     TEXT COLLATE NOCASE,
    a13     TEXT COLLATE NOCASE,
    a14     TEXT COLLATE NOCASE,
    a15     TEXT COLLATE NOCASE,
    a16     TEXT COLLATE NOCASE,
    a17     TEXT COLLATE NOCASE,
    a18     TEXT COLLATE NOCASE,
    a19     DATETIME,                      -- created
    a20     TEXT COLLATE NOCASE,
    a21     DATETIME,                      -- last changed
    a22     BOOLEAN DEFAULT 0,
    lxdm    TEXT COLLATE NOCASE,           -- category (t01a21)
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a02_khdm ON t01a02 (khdm);
CREATE INDEX t01a02_bh ON t01a02 (bh);
CREATE INDEX t01a02_parent ON t01a02 (parent);
CREATE INDEX t01a02_lxdm ON t01a02 (lxdm);
CREATE INDEX t01a02_a1 ON t01a02 (a1);
CREATE INDEX t01a02_a1_number ON t01a02 (CAST(a1 AS REAL));

------------------------------------------------------------------ products
CREATE TABLE t01a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    spdm    TEXT COLLATE NOCASE,           -- product code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- product number shown to the user
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,           -- short name (AES)
    a5      TEXT COLLATE NOCASE,           -- descriptive (AES)
    a6      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a7      TEXT COLLATE NOCASE,
    a8      TEXT COLLATE NOCASE,           -- a8..a12: descriptive columns (AES)
    a9      TEXT COLLATE NOCASE,
    a10     TEXT COLLATE NOCASE,
    a11     TEXT COLLATE NOCASE,
    a12     TEXT COLLATE NOCASE,
    a13     TEXT COLLATE NOCASE,           -- a13..a15, a23: plain attributes
    a14     TEXT COLLATE NOCASE,           -- document flag of the product
    a15     TEXT COLLATE NOCASE,
    a16     TEXT COLLATE NOCASE,
    a17     TEXT COLLATE NOCASE,
    a18     DATETIME,                      -- created
    a19     TEXT COLLATE NOCASE,
    a20     TEXT COLLATE NOCASE,
    a21     TEXT COLLATE NOCASE,
    a22     BOOLEAN DEFAULT 0,
    a23     TEXT COLLATE NOCASE,
    dwdm    TEXT COLLATE NOCASE,           -- unit of measure (t01a04)
    lxdm    TEXT COLLATE NOCASE,           -- category (t01a21)
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a03_spdm ON t01a03 (spdm);
CREATE INDEX t01a03_a2 ON t01a03 (a2);
CREATE INDEX t01a03_a2_number ON t01a03 (CAST(a2 AS REAL));
CREATE INDEX t01a03_lxdm ON t01a03 (lxdm);
CREATE INDEX t01a03_dwdm ON t01a03 (dwdm);

------------------------------------------------------------------ units of measure
CREATE TABLE t01a04 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    dwdm    TEXT COLLATE NOCASE,           -- unit code (GUID)
    a1      TEXT COLLATE NOCASE,           -- unit number
    a2      TEXT COLLATE NOCASE            -- unit name (plain)
);
CREATE UNIQUE INDEX t01a04_dwdm ON t01a04 (dwdm);

------------------------------------------------------------------ departments
-- A tree of the same shape as the customers.
CREATE TABLE t01a05 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    bmdm    TEXT COLLATE NOCASE,           -- department code (GUID)
    bh      TEXT COLLATE NOCASE,
    parent  TEXT COLLATE NOCASE,
    level   INTEGER DEFAULT 0,
    isLeaf  INTEGER DEFAULT 0,
    a1      TEXT COLLATE NOCASE,           -- department number shown to the user
    a2      TEXT COLLATE NOCASE,
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,
    a5      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a6      BOOLEAN DEFAULT 0
);
CREATE UNIQUE INDEX t01a05_bmdm ON t01a05 (bmdm);
CREATE INDEX t01a05_bh ON t01a05 (bh);
CREATE INDEX t01a05_parent ON t01a05 (parent);
CREATE INDEX t01a05_a1_number ON t01a05 (CAST(a1 AS REAL));

------------------------------------------------------------------ employees
CREATE TABLE t01a06 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    zydm    TEXT COLLATE NOCASE,           -- employee code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- employee number shown to the user
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,
    a5      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a6      TEXT COLLATE NOCASE,
    a7      DATETIME,                      -- start date (years of service)
    a8      TEXT COLLATE NOCASE,           -- a8..a14: descriptive columns (AES)
    a9      TEXT COLLATE NOCASE,
    a10     TEXT COLLATE NOCASE,
    a11     TEXT COLLATE NOCASE,
    a12     TEXT COLLATE NOCASE,
    a13     TEXT COLLATE NOCASE,
    a14     TEXT COLLATE NOCASE,
    a15     TEXT COLLATE NOCASE,
    a16     TEXT COLLATE NOCASE,
    a17     TEXT COLLATE NOCASE,
    a18     DATETIME,                      -- created
    a19     TEXT COLLATE NOCASE,
    a20     TEXT COLLATE NOCASE,
    a21     BOOLEAN DEFAULT 0,             -- left out of the employee list
    bmdm    TEXT COLLATE NOCASE,           -- department (t01a05)
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a06_zydm ON t01a06 (zydm);
CREATE INDEX t01a06_bmdm ON t01a06 (bmdm);
CREATE INDEX t01a06_a2 ON t01a06 (a2);
CREATE INDEX t01a06_a2_number ON t01a06 (CAST(a2 AS REAL));

------------------------------------------------------------------ invoicing units
CREATE TABLE t01a07 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    kpdwdm  TEXT COLLATE NOCASE,           -- unit code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- unit number shown to the user
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a5      TEXT COLLATE NOCASE,           -- short name (AES)
    a6      TEXT COLLATE NOCASE,           -- a6..a9, a12..a17: descriptive (AES)
    a7      TEXT COLLATE NOCASE,
    a8      TEXT COLLATE NOCASE,
    a9      TEXT COLLATE NOCASE,
    a10     REAL DEFAULT 0,                -- input-tax deduction rate
    a11     REAL DEFAULT 0,                -- output-tax rate
    a12     TEXT COLLATE NOCASE,
    a13     TEXT COLLATE NOCASE,
    a14     TEXT COLLATE NOCASE,
    a15     TEXT COLLATE NOCASE,
    a16     TEXT COLLATE NOCASE,
    a17     TEXT COLLATE NOCASE,
    a18     TEXT COLLATE NOCASE,
    a19     TEXT COLLATE NOCASE,
    a20     DATETIME,                      -- created
    a21     TEXT COLLATE NOCASE,
    a22     DATETIME,                      -- last changed
    a23     BOOLEAN DEFAULT 0,
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a07_kpdwdm ON t01a07 (kpdwdm);
CREATE INDEX t01a07_a2 ON t01a07 (a2);
CREATE INDEX t01a07_a2_number ON t01a07 (CAST(a2 AS REAL));

------------------------------------------------------------------ chart of accounts
-- bh: one digit for the five classes (level 0), four digits below them
-- (level 1), then three more digits per level. Names are stored plain.
CREATE TABLE t01a08 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    kmdm    TEXT COLLATE NOCASE,           -- account code (GUID)
    bh      TEXT COLLATE NOCASE,
    parent  TEXT COLLATE NOCASE,
    level   INTEGER DEFAULT 0,
    isLeaf  INTEGER DEFAULT 0,
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,
    a3      TEXT COLLATE NOCASE,           -- name
    a4      TEXT COLLATE NOCASE,           -- pinyin initials; report column key
    a5      TEXT COLLATE NOCASE,
    a6      BOOLEAN DEFAULT 0,             -- made by the user (delivered accounts: 0)
    a7      TEXT COLLATE NOCASE,
    a8      TEXT COLLATE NOCASE,
    a9      TEXT COLLATE NOCASE,
    a10     DATETIME,                      -- created
    a11     TEXT COLLATE NOCASE,
    a12     DATETIME,                      -- last changed
    a13     BOOLEAN DEFAULT 0,             -- delivered with the book
    a14     TEXT COLLATE NOCASE,
    a15     TEXT COLLATE NOCASE,
    a16     REAL DEFAULT 0,                -- opening balance
    a17     BOOLEAN DEFAULT 0,
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE,
    glkm    TEXT COLLATE NOCASE            -- on a payable sub-account below 2003:
                                           -- the rule account it belongs to
);
CREATE UNIQUE INDEX t01a08_kmdm ON t01a08 (kmdm);
CREATE UNIQUE INDEX t01a08_bh ON t01a08 (bh);
CREATE INDEX t01a08_parent ON t01a08 (parent);
CREATE INDEX t01a08_glkm ON t01a08 (glkm);

------------------------------------------------------------------ warehouses
CREATE TABLE t01a09 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    ckdm    TEXT COLLATE NOCASE,           -- warehouse code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- warehouse number shown to the user
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      TEXT COLLATE NOCASE,           -- pinyin initials of the name (AES)
    a5      TEXT COLLATE NOCASE,
    a6      TEXT COLLATE NOCASE,
    a7      DATETIME,                      -- created
    a8      TEXT COLLATE NOCASE,
    a9      DATETIME,                      -- last changed
    a10     BOOLEAN DEFAULT 0,
    zt      BOOLEAN DEFAULT 0,             -- enabled
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a09_ckdm ON t01a09 (ckdm);
CREATE INDEX t01a09_a2 ON t01a09 (a2);
CREATE INDEX t01a09_a2_number ON t01a09 (CAST(a2 AS REAL));

------------------------------------------------------------------ company information
CREATE TABLE t01a10 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE,           -- a1..a5 (AES)
    a2      TEXT COLLATE NOCASE,
    a3      TEXT COLLATE NOCASE,
    a4      TEXT COLLATE NOCASE,
    a5      TEXT COLLATE NOCASE
);

------------------------------------------------------------------ settings
-- Key/value rows; id is also the order in which settings load.
-- a1 group: "0" system, "1" module defaults, "2" mail (values AES).
CREATE TABLE t01a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- key
    a3      TEXT COLLATE NOCASE            -- value
);
CREATE INDEX t01a11_a2 ON t01a11 (a2, a1);

------------------------------------------------------------------ operators
CREATE TABLE t01a12 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    czydm   TEXT COLLATE NOCASE,           -- operator code (GUID)
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- display name (AES)
    a3      TEXT COLLATE NOCASE,           -- login name
    a4      TEXT COLLATE NOCASE,           -- password hash
    a5      BOOLEAN DEFAULT 0,             -- hidden
    a6      BOOLEAN DEFAULT 0,             -- deletable (0 on the administrator)
    a7      TEXT COLLATE NOCASE,
    a8      DATETIME,                      -- created
    a9      TEXT COLLATE NOCASE,
    a10     DATETIME,                      -- last changed
    a11     TEXT COLLATE NOCASE,           -- book key wrapped with the password
    zt      BOOLEAN DEFAULT 0,             -- active
    cjrdm   TEXT COLLATE NOCASE,
    xgrdm   TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t01a12_czydm ON t01a12 (czydm);
CREATE INDEX t01a12_a3 ON t01a12 (a3);

------------------------------------------------------------------ operator rights
CREATE TABLE t01a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    czydm   TEXT COLLATE NOCASE,           -- operator
    a2      INTEGER DEFAULT 0,             -- module right
    a3      TEXT COLLATE NOCASE,           -- JSON object: field or action -> 0/1
    a4      TEXT COLLATE NOCASE            -- module class name
);
CREATE INDEX t01a13_czydm ON t01a13 (czydm, a4);

------------------------------------------------------------------ function list
-- Replaced whole by every data upgrade; a8 = 0 marks an enabled function.
CREATE TABLE t01a14 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE,           -- function name
    a2      TEXT COLLATE NOCASE,           -- function key (module code)
    a3      TEXT COLLATE NOCASE,           -- module class name
    a4      TEXT COLLATE NOCASE,           -- group of the menu
    a5      TEXT COLLATE NOCASE,
    a6      TEXT COLLATE NOCASE,
    a7      TEXT COLLATE NOCASE,
    a8      INTEGER DEFAULT 0
);
CREATE INDEX t01a14_a2 ON t01a14 (a2);

------------------------------------------------------------------ grid configuration
-- One configured column per row; flag 0 grid column, 1 page header,
-- 2 page footer; xsmcid names the caption row of t01a16.
CREATE TABLE t01a15 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    modulename  TEXT COLLATE NOCASE,       -- module class name
    zdmc        TEXT COLLATE NOCASE,       -- field name
    xsmcid      INTEGER,
    flag        INTEGER DEFAULT 0,
    width       INTEGER DEFAULT 0,
    edittype    INTEGER DEFAULT 0,
    editable    BOOLEAN DEFAULT 0,
    issort      BOOLEAN DEFAULT 0,
    ishide      BOOLEAN DEFAULT 0,
    required    BOOLEAN DEFAULT 0,
    align       TEXT COLLATE NOCASE,
    sorttype    TEXT COLLATE NOCASE,
    showindex   INTEGER DEFAULT 0
);
CREATE INDEX t01a15_modulename ON t01a15 (modulename, showindex);

CREATE TABLE t01a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE            -- caption
);
CREATE INDEX t01a16_a1 ON t01a16 (a1);

------------------------------------------------------------------ receivable openings
-- Open items too: receipts allocate against jldm, djbh stands for the
-- document number. Amount a4 x a5; not invoiced a8 x a9; tax rate a10.
CREATE TABLE t01a18 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    jldm        TEXT COLLATE NOCASE,       -- entry key (GUID)
    djbh        TEXT COLLATE NOCASE,
    djtypebh    TEXT COLLATE NOCASE,       -- "002"
    khdm        TEXT COLLATE NOCASE,
    spdm        TEXT COLLATE NOCASE,
    zydm        TEXT COLLATE NOCASE,       -- salesman
    kpdwdm      TEXT COLLATE NOCASE,       -- invoicing unit
    a2          TEXT COLLATE NOCASE,       -- remark
    a4          REAL,                      -- price
    a5          REAL,                      -- quantity
    a6          DATETIME,                  -- date of the entry
    a7          BOOLEAN DEFAULT 0,         -- taxable
    a8          REAL,                      -- quantity not invoiced
    a9          REAL,                      -- its price
    a10         REAL                       -- tax rate
);
CREATE UNIQUE INDEX t01a18_jldm ON t01a18 (jldm);
CREATE INDEX t01a18_djbh ON t01a18 (djbh);
CREATE INDEX t01a18_khdm ON t01a18 (khdm);
-- The receivable movements (ShouldCollection) name the customer as ifnull(khdm, '').
CREATE INDEX t01a18_customer ON t01a18 (ifnull(khdm, ''));
CREATE INDEX t01a18_spdm ON t01a18 (spdm);
CREATE INDEX t01a18_zydm ON t01a18 (zydm);
CREATE INDEX t01a18_kpdwdm ON t01a18 (kpdwdm);

------------------------------------------------------------------ payable openings
CREATE TABLE t01a19 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    jldm        TEXT COLLATE NOCASE,       -- entry key (GUID)
    djbh        TEXT COLLATE NOCASE,
    djtypebh    TEXT COLLATE NOCASE,       -- "003"
    gysdm       TEXT COLLATE NOCASE,
    spdm        TEXT COLLATE NOCASE,
    kpdwdm      TEXT COLLATE NOCASE,
    a2          TEXT COLLATE NOCASE,       -- remark
    a4          REAL,                      -- price
    a5          REAL,                      -- quantity
    a6          DATETIME,                  -- date of the entry
    a7          BOOLEAN DEFAULT 0,         -- taxable
    a8          REAL,                      -- quantity not invoiced
    a9          REAL,                      -- its price
    a10         REAL                       -- tax rate
);
CREATE UNIQUE INDEX t01a19_jldm ON t01a19 (jldm);
CREATE INDEX t01a19_djbh ON t01a19 (djbh);
CREATE INDEX t01a19_gysdm ON t01a19 (gysdm);
CREATE INDEX t01a19_spdm ON t01a19 (spdm);
CREATE INDEX t01a19_kpdwdm ON t01a19 (kpdwdm);

------------------------------------------------------------------ stock openings
CREATE TABLE t01a20 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    jldm        TEXT COLLATE NOCASE,       -- entry key (GUID)
    djbh        TEXT COLLATE NOCASE,
    djtypebh    TEXT COLLATE NOCASE,       -- "001"
    ckdm        TEXT COLLATE NOCASE,       -- warehouse
    spdm        TEXT COLLATE NOCASE,
    a3          REAL,                      -- quantity
    a4          REAL                       -- unit price
);
CREATE UNIQUE INDEX t01a20_jldm ON t01a20 (jldm);
CREATE INDEX t01a20_ckdm ON t01a20 (ckdm);
CREATE INDEX t01a20_spdm ON t01a20 (spdm);

------------------------------------------------------------------ categories
CREATE TABLE t01a21 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    lxdm    TEXT COLLATE NOCASE,           -- category code (GUID)
    a2      TEXT COLLATE NOCASE,           -- number within its kind
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      BOOLEAN DEFAULT 0,             -- hidden
    a5      INTEGER DEFAULT 0,             -- kind (which list it belongs to)
    a6      BOOLEAN DEFAULT 0              -- changeable
);
CREATE UNIQUE INDEX t01a21_lxdm ON t01a21 (lxdm);
CREATE INDEX t01a21_a5 ON t01a21 (a5, a2);

------------------------------------------------------------------ sort index
-- Position of each record's decrypted name within its table: sortindex
-- orders the records by name (0, 1, 2, ... after a rebuild; a save may
-- place a record between two others with a fraction). sortkey is the
-- name's collation key (upper-case hexadecimal, whose order is the pinyin
-- order, with or without regard to case), so a save finds a record's place
-- without reading the other names.
CREATE TABLE t01a22 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tname       TEXT COLLATE NOCASE,
    cname       TEXT COLLATE NOCASE,
    dm          TEXT COLLATE NOCASE,
    sortindex   INTEGER DEFAULT 0,
    sortkey     TEXT COLLATE NOCASE
);
-- A table's records in name order: name-ordered pages walk it.
CREATE INDEX t01a22_order ON t01a22 (tname, cname, sortindex);
-- A record's place by its key, when a save adds or renames it.
CREATE INDEX t01a22_key ON t01a22 (tname, cname, sortkey);
-- Name-ordered lists join on dm and read sortindex from the index alone.
CREATE INDEX t01a22_dm ON t01a22 (dm, sortindex);

------------------------------------------------------------------ document-number counters
CREATE TABLE t01a23 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    bhdate      DATETIME,                  -- day of the counter
    bhindex     TEXT COLLATE NOCASE        -- last number given that day
);
CREATE UNIQUE INDEX t01a23_type_date ON t01a23 (djtypebh, bhdate);

------------------------------------------------------------------ document types
CREATE TABLE t01a24 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    djname      TEXT COLLATE NOCASE,
    djbhhead    TEXT COLLATE NOCASE,       -- document-number prefix
    lx          TEXT COLLATE NOCASE        -- "0" for the types that move stock
);
CREATE UNIQUE INDEX t01a24_djtypebh ON t01a24 (djtypebh);

------------------------------------------------------------------ box and lot links
-- Quantity of a document line already linked to box and lot numbers.
CREATE TABLE t01a25 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,
    mxguid  TEXT COLLATE NOCASE,           -- document line
    a1      REAL DEFAULT 0                 -- linked quantity
);
CREATE INDEX t01a25_mxguid ON t01a25 (mxguid);
CREATE INDEX t01a25_djbh ON t01a25 (djbh);

------------------------------------------------------------------ lot numbers
CREATE TABLE t01a26 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,
    mxguid  TEXT COLLATE NOCASE,           -- document line
    spdm    TEXT COLLATE NOCASE,
    a1      TEXT COLLATE NOCASE,           -- box number
    a2      TEXT COLLATE NOCASE,           -- lot number
    a3      REAL DEFAULT 0                 -- quantity
);
CREATE INDEX t01a26_mxguid ON t01a26 (mxguid);
CREATE INDEX t01a26_djbh ON t01a26 (djbh);

------------------------------------------------------------------ distributor opening stock
CREATE TABLE t01a27 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    khdm    TEXT COLLATE NOCASE,           -- distributor
    spdm    TEXT COLLATE NOCASE,
    a1      REAL                           -- opening quantity (empty allowed)
);
CREATE UNIQUE INDEX t01a27_kh_sp ON t01a27 (khdm, spdm);

------------------------------------------------------------------ monthly average cost
CREATE TABLE t01a29 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    spdm    TEXT COLLATE NOCASE,
    months  TEXT COLLATE NOCASE,           -- 'yyyymm', "190001" the opening
    cb      REAL DEFAULT 0,                -- unit cost
    jysl    REAL DEFAULT 0                 -- closing quantity
);
CREATE UNIQUE INDEX t01a29_sp_month ON t01a29 (spdm, months);
CREATE INDEX t01a29_months ON t01a29 (months);

------------------------------------------------------------------ system period
CREATE TABLE t01a30 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      DATETIME,                      -- start date of the book
    a2      DATETIME                       -- end date
);

------------------------------------------------------------------ last prices
-- One row per document type, product and trading partner; a partner-level
-- row has an empty product.
CREATE TABLE t01a31 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    spdm        TEXT COLLATE NOCASE,
    wldwdm      TEXT COLLATE NOCASE,       -- supplier or customer
    a1          REAL DEFAULT 0,            -- last unit price
    kpdwdm      TEXT COLLATE NOCASE,       -- last invoicing unit
    a2          REAL DEFAULT 0             -- last invoice price
);
CREATE UNIQUE INDEX t01a31_type_sp_partner ON t01a31 (djtypebh, spdm, wldwdm);
CREATE INDEX t01a31_wldwdm ON t01a31 (wldwdm);

------------------------------------------------------------------ stored statements
CREATE TABLE t01a32 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE            -- statement text, enciphered
);

------------------------------------------------------------------ actions closed to new operators
CREATE TABLE t01a33 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    modulename  TEXT COLLATE NOCASE,       -- module class name
    a1          TEXT COLLATE NOCASE        -- action names, comma separated
);
CREATE INDEX t01a33_modulename ON t01a33 (modulename);

------------------------------------------------------------------ salary openings
CREATE TABLE t01a34 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    jldm    TEXT COLLATE NOCASE,           -- entry key (GUID)
    zydm    TEXT COLLATE NOCASE,           -- employee
    a1      REAL                           -- wages owed at the start
);
CREATE UNIQUE INDEX t01a34_jldm ON t01a34 (jldm);
CREATE INDEX t01a34_zydm ON t01a34 (zydm);

------------------------------------------------------------------ machine bindings
CREATE TABLE t01a35 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    czydm   TEXT COLLATE NOCASE,           -- operator
    a1      TEXT COLLATE NOCASE,           -- machine name
    a2      TEXT COLLATE NOCASE            -- MAC address
);
CREATE UNIQUE INDEX t01a35_mxguid ON t01a35 (mxguid);
CREATE INDEX t01a35_czydm ON t01a35 (czydm);
