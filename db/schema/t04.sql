-- Invoices and tax (area t04) of the delivered database: input invoices and
-- their deduction, output invoices, tax payments and adjustments.
--
-- Conventions as in t01.sql and t02.sql: heads unique by djbh, lines unique
-- by mxguid and joined to their head by djbh, missing amounts NULL.

------------------------------------------------------------------ input invoices
CREATE TABLE t04a01 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 801
    djdate      DATETIME,                  -- document date
    fpbh        TEXT COLLATE NOCASE,       -- number printed on the invoice
    fprq        DATETIME,                  -- invoice date
    gysdm       TEXT COLLATE NOCASE,       -- supplier
    kpdwdm      TEXT COLLATE NOCASE,       -- invoicing unit addressed (t01a07)
    czydm       TEXT COLLATE NOCASE,       -- operator
    sfzjgp      BOOLEAN DEFAULT 0,
    a1          REAL,                      -- invoice amount
    zt          TEXT COLLATE NOCASE,       -- "0" open, "1" deducted
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    zydm        TEXT COLLATE NOCASE        -- staff member
);
CREATE UNIQUE INDEX t04a01_djbh ON t04a01 (djbh);
-- The invoices of a period with their type and amount: the list counts
-- and sums them from the index alone; id second keeps a day's invoices
-- in entry order.
CREATE INDEX t04a01_djdate ON t04a01 (djdate, id, djtypebh, a1);
CREATE INDEX t04a01_fpbh ON t04a01 (fpbh);
-- A supplier's invoices of a period counted from the index alone: the list
-- ordered by supplier name counts each supplier's rows.
CREATE INDEX t04a01_gysdm ON t04a01 (gysdm, djtypebh, djdate);
-- The unit's deducted invoices with what the tax ledger reads of them, so
-- that its opening is read from the index alone.
CREATE INDEX t04a01_kpdwdm ON t04a01 (kpdwdm, djtypebh, djbh, djdate);

------------------------------------------------------------------ input invoice lines
CREATE TABLE t04a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- invoice
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL                           -- unit price
);
CREATE UNIQUE INDEX t04a02_mxguid ON t04a02 (mxguid);
CREATE INDEX t04a02_djbh ON t04a02 (djbh);
CREATE INDEX t04a02_spdm ON t04a02 (spdm);

------------------------------------------------------------------ input-tax deductions
-- Normally one row per deducted input invoice.
CREATE TABLE t04a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the input invoice
    dkdate  DATETIME,                      -- deduction date
    a1      REAL,                          -- deduction rate applied
    a2      REAL                           -- input tax deducted
);
-- With the day and the tax deducted: the tax ledger's opening reads them
-- from the index alone.
CREATE INDEX t04a03_djbh ON t04a03 (djbh, dkdate, a2);
CREATE INDEX t04a03_dkdate ON t04a03 (dkdate);

------------------------------------------------------------------ returned input invoices
CREATE TABLE t04a04 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the input invoice
    czydm   TEXT COLLATE NOCASE            -- operator
);
CREATE INDEX t04a04_djbh ON t04a04 (djbh);

------------------------------------------------------------------ output invoices
CREATE TABLE t04a11 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 802
    djdate      DATETIME,                  -- document date
    fpbh        TEXT COLLATE NOCASE,       -- invoice number
    kpdwdm      TEXT COLLATE NOCASE,       -- invoicing unit that issued it
    kpsl        REAL,                      -- output-tax rate applied
    khdm        TEXT COLLATE NOCASE,       -- customer
    sffxskp     BOOLEAN DEFAULT 0,
    a1          REAL,                      -- invoice amount
    zt          TEXT COLLATE NOCASE,       -- status "0" or "1"
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE,       -- operator who added it
    zydm        TEXT COLLATE NOCASE        -- staff member
);
CREATE UNIQUE INDEX t04a11_djbh ON t04a11 (djbh);
CREATE INDEX t04a11_djdate ON t04a11 (djdate);
CREATE INDEX t04a11_fpbh ON t04a11 (fpbh);
-- A customer's invoices of a period counted from the index alone: the list
-- ordered by customer name counts each customer's rows.
CREATE INDEX t04a11_khdm ON t04a11 (khdm, djtypebh, djdate);
CREATE INDEX t04a11_kpdwdm ON t04a11 (kpdwdm);

------------------------------------------------------------------ output invoice lines
CREATE TABLE t04a12 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- invoice
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL                           -- unit price
);
CREATE UNIQUE INDEX t04a12_mxguid ON t04a12 (mxguid);
CREATE INDEX t04a12_djbh ON t04a12 (djbh);
CREATE INDEX t04a12_spdm ON t04a12 (spdm);

------------------------------------------------------------------ t04a13
-- Nothing reads or writes a column of this table; it exists because the
-- initialisation of the business data empties it.
CREATE TABLE t04a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT
);

------------------------------------------------------------------ returned output invoices
CREATE TABLE t04a14 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the output invoice
    czydm   TEXT COLLATE NOCASE            -- operator
);
CREATE INDEX t04a14_djbh ON t04a14 (djbh);

------------------------------------------------------------------ tax payments
CREATE TABLE t04a15 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 803
    djdate      DATETIME,                  -- payment date
    kpdwdm      TEXT COLLATE NOCASE,       -- invoicing unit the tax is paid for
    a1          REAL,                      -- amount paid
    kmdm        TEXT COLLATE NOCASE,       -- money account paid from
    a2          TEXT COLLATE NOCASE,       -- remark (AES)
    czydm       TEXT COLLATE NOCASE        -- operator
);
CREATE UNIQUE INDEX t04a15_djbh ON t04a15 (djbh);
CREATE INDEX t04a15_djdate ON t04a15 (djdate);
CREATE INDEX t04a15_kpdwdm ON t04a15 (kpdwdm);

------------------------------------------------------------------ tax adjustments
-- Kept for the references to invoicing units and operators; nothing in the
-- program writes rows here.
CREATE TABLE t04a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    kpdwdm  TEXT COLLATE NOCASE,           -- invoicing unit
    czydm   TEXT COLLATE NOCASE            -- operator
);
CREATE INDEX t04a16_kpdwdm ON t04a16 (kpdwdm);
