-- Purchasing (area t02) of the delivered database: purchase documents and
-- the payments made to suppliers.
--
-- Column conventions as in t01.sql. Besides them, for every document area:
--   * A head is found by its number djbh, given once by the document-number
--     counters, so the number is unique among the heads of its table.
--   * A line belongs to its head by djbh and is found by its own GUID mxguid,
--     unique among the lines of its table. A line written without a key keeps
--     mxguid empty (NULL); an empty text is never used as a key.
--   * Amounts, quantities, prices and rates stay NULL when not given, except
--     where a column says otherwise: readers take a missing value as 0.

------------------------------------------------------------------ purchase document heads
-- Purchase receipts (101), purchase returns (102), goods rebates (103) and
-- cash rebates (104) share this head and the lines below. A return keeps
-- its quantities and amounts positive; the lists count them negative.
CREATE TABLE t02a01 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 101, 102, 103 or 104
    djdate      DATETIME,                  -- document date
    gysdm       TEXT COLLATE NOCASE,       -- supplier (t01a01)
    zydm        TEXT COLLATE NOCASE,       -- buyer (t01a06)
    ckdm        TEXT COLLATE NOCASE,       -- warehouse (t01a09)
    czydm       TEXT COLLATE NOCASE,       -- operator who keyed the document
    kmdm        TEXT COLLATE NOCASE,       -- money account of the amount in a5
    sfkdate     DATETIME,                  -- date of that amount
    spdm        TEXT COLLATE NOCASE,       -- product of the head
    a1          TEXT COLLATE NOCASE,       -- product codes of the lines, "\"-separated
    a2          REAL,                      -- total quantity
    a4          REAL,                      -- total amount; a cash rebate's rebate amount
    a5          REAL,                      -- amount paid with the document; on a
                                           -- return or a cash rebate, received
    a6          REAL DEFAULT 0,            -- sum of the later payments
    a7          BOOLEAN DEFAULT 0,         -- some line has an invoice
    a8          REAL,                      -- invoiced amount
    a9          TEXT COLLATE NOCASE,       -- remark (AES)
    a10         REAL DEFAULT 0,            -- sum of the discounts of later payments
    a11         REAL                       -- discount obtained on the purchase
);
CREATE UNIQUE INDEX t02a01_djbh ON t02a01 (djbh);
CREATE INDEX t02a01_type_date ON t02a01 (djtypebh, djdate);
CREATE INDEX t02a01_djdate ON t02a01 (djdate);
-- A supplier's (a product's) documents of a period counted from the index
-- alone, each one's period a range of the index: the purchase list ordered
-- by its name counts each one's rows.
CREATE INDEX t02a01_gysdm ON t02a01 (gysdm, djdate, djtypebh, id);
CREATE INDEX t02a01_spdm ON t02a01 (spdm, djdate, djtypebh, id);

------------------------------------------------------------------ purchase document lines
CREATE TABLE t02a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL,                          -- unit price
    a3      BOOLEAN DEFAULT 0,             -- bought with an invoice
    kpdwdm  TEXT COLLATE NOCASE,           -- invoicing unit of the invoice (t01a07)
    a4      REAL,                          -- invoice quantity
    a5      REAL,                          -- invoice price
    a6      REAL,                          -- invoice amount
    a7      TEXT COLLATE NOCASE,           -- rebate item of a rebate line
                                           -- ('任务达成' for a target rebate)
    a8      REAL                           -- input-tax rate of the invoice
);
CREATE UNIQUE INDEX t02a02_mxguid ON t02a02 (mxguid);
CREATE INDEX t02a02_djbh ON t02a02 (djbh);
CREATE INDEX t02a02_spdm ON t02a02 (spdm);

------------------------------------------------------------------ supplier payments
-- Payments against a purchase document or a payable opening entry
-- (t01a19), both found by the number in djbh.
CREATE TABLE t02a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- payment key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- the document or opening entry paid
    kmdm    TEXT COLLATE NOCASE,           -- money account paid from
    a1      REAL,                          -- discount obtained with the payment
    a2      REAL,                          -- amount paid
    fkdate  DATETIME,                      -- payment date
    zydm    TEXT COLLATE NOCASE,           -- staff member who paid
    a3      TEXT COLLATE NOCASE            -- remark (AES)
);
CREATE UNIQUE INDEX t02a03_mxguid ON t02a03 (mxguid);
-- A document's payments in the order they were entered, with their
-- amounts: the purchase list's paid and discount sums of each document read
-- the index alone.
CREATE INDEX t02a03_djbh ON t02a03 (djbh, id, a1, a2);
CREATE INDEX t02a03_fkdate ON t02a03 (fkdate);
