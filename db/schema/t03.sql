-- Sales, receivables and stock (area t03) of the delivered database: sales
-- and returns, receipts and their allocation, receivable adjustments, flow
-- reports of distributors, stock transfers, losses, overflows and gifts.
--
-- Conventions as in t01.sql and t02.sql: heads unique by djbh, lines unique
-- by mxguid and joined to their head by djbh, missing amounts NULL.

------------------------------------------------------------------ sales document heads
-- Terminal sales (201), distribution sales (202) and sales returns (203).
-- A return keeps its quantities and amounts positive.
CREATE TABLE t03a01 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 201, 202 or 203
    djdate      DATETIME,                  -- document date
    khdm        TEXT COLLATE NOCASE,       -- customer (t01a02)
    zydm        TEXT COLLATE NOCASE,       -- salesman of the document
    czydm       TEXT COLLATE NOCASE,       -- operator who entered it
    ckkhdm      TEXT COLLATE NOCASE,       -- warehouse the goods leave or return to;
                                           -- may hold a customer code
    xslx        TEXT COLLATE NOCASE,       -- "0" terminal, "1" distribution sale
    spdm        TEXT COLLATE NOCASE,       -- product of the first line
    a1          TEXT COLLATE NOCASE,       -- product codes of the lines, "\"-separated
    a2          REAL,                      -- total quantity
    a3          REAL,                      -- total amount
    a4          BOOLEAN DEFAULT 0,         -- some line is invoiced
    a5          REAL,                      -- invoiced amount
    a6          REAL,                      -- refund of a return
    sfkdate     DATETIME,                  -- refund date
    kmdm        TEXT COLLATE NOCASE,       -- money account of the refund
    a7          TEXT COLLATE NOCASE,       -- remark (AES)
    ysdw        TEXT COLLATE NOCASE,       -- carrier
    ysdh        TEXT COLLATE NOCASE        -- waybill number
);
CREATE UNIQUE INDEX t03a01_djbh ON t03a01 (djbh);
CREATE INDEX t03a01_type_date ON t03a01 (djtypebh, djdate);
CREATE INDEX t03a01_djdate ON t03a01 (djdate);
CREATE INDEX t03a01_khdm ON t03a01 (khdm);
-- The receivable movements (ShouldCollection) name the customer as ifnull(khdm, ''):
-- this index lets one customer's movements of a period be found without a scan.
CREATE INDEX t03a01_customer_date ON t03a01 (ifnull(khdm, ''), djdate);
CREATE INDEX t03a01_ckkhdm ON t03a01 (ckkhdm);
CREATE INDEX t03a01_spdm ON t03a01 (spdm);
CREATE INDEX t03a01_zydm ON t03a01 (zydm);

------------------------------------------------------------------ sales document lines
CREATE TABLE t03a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL,                          -- unit price
    a3      BOOLEAN DEFAULT 0,             -- invoiced
    kpdwdm  TEXT COLLATE NOCASE,           -- invoicing unit (t01a07)
    a4      REAL,                          -- invoice quantity
    a5      REAL,                          -- invoice price
    a6      REAL,                          -- output-tax rate, a fraction
    zydm    TEXT COLLATE NOCASE            -- salesman of the line
);
CREATE UNIQUE INDEX t03a02_mxguid ON t03a02 (mxguid);
-- A document's lines by number. The number alone: SQLite, weighing an
-- index by its width, would otherwise prefer the product or salesman index
-- below for a query filtering on either and seek each document's lines
-- among all of that product's or salesman's lines.
CREATE INDEX t03a02_djbh ON t03a02 (djbh);
CREATE INDEX t03a02_spdm ON t03a02 (spdm);
CREATE INDEX t03a02_zydm ON t03a02 (zydm);

------------------------------------------------------------------ carrier per customer
-- The carrier the last sales document named for the customer.
CREATE TABLE t03a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    khdm    TEXT COLLATE NOCASE,           -- customer
    ysdw    TEXT COLLATE NOCASE            -- carrier
);
CREATE UNIQUE INDEX t03a03_khdm ON t03a03 (khdm);

------------------------------------------------------------------ receipt heads
CREATE TABLE t03a04 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- receipt number
    djtypebh    TEXT COLLATE NOCASE,       -- 501
    djdate      DATETIME,                  -- receipt date
    khdm        TEXT COLLATE NOCASE,       -- customer
    kmdm        TEXT COLLATE NOCASE,       -- money account that received the money
    zydm        TEXT COLLATE NOCASE,       -- staff member responsible
    czydm       TEXT COLLATE NOCASE,       -- operator who entered it
    a1          TEXT COLLATE NOCASE,       -- remark (AES)
    a2          TEXT COLLATE NOCASE,       -- salesmen credited, "\"-separated
    zddate      DATETIME,                  -- when the receipt was first stored
    -- Kept from the allocation lines by the triggers of totals_heads.sql:
    yh          REAL,                      -- the lines' discounts (t03a05.a2) added up
    je          REAL,                      -- the lines' amounts received (t03a05.a3) added up
    items       INTEGER                    -- the lines whose item exists
);
CREATE UNIQUE INDEX t03a04_djbh ON t03a04 (djbh);
-- The receipts of a range of days in date and entry order, with the
-- number, customer, salesmen and sums the receipt list reads: its count
-- and sums read the range of this index alone.
CREATE INDEX t03a04_djdate ON t03a04 (djdate, id, djbh, khdm, a2, yh, je);
-- The receipts none of whose lines allocates to an existing item, which
-- the receipt list leaves out: nearly always none.
CREATE INDEX t03a04_unlisted ON t03a04 (djdate) WHERE items = 0;
-- A customer's receipts of a period counted from the index alone, the
-- period a range of the index: the receipt list ordered by customer name
-- counts each customer's rows.
CREATE INDEX t03a04_khdm ON t03a04 (khdm, djdate, djbh);
-- The receivable movements (ShouldCollection) name the customer as ifnull(khdm, ''):
-- this index lets one customer's movements of a period be found without a scan.
CREATE INDEX t03a04_customer_date ON t03a04 (ifnull(khdm, ''), djdate);

------------------------------------------------------------------ receipt allocations
-- One line per open item a receipt settles: a sales line (t03a02), a
-- receivable adjustment (t03a07) or a receivable opening entry (t01a18,
-- by its jldm).
CREATE TABLE t03a05 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid      TEXT COLLATE NOCASE,       -- line key (GUID)
    djbh        TEXT COLLATE NOCASE,       -- receipt
    xsdjbh      TEXT COLLATE NOCASE,       -- document that raised the item
    djtypebh    TEXT COLLATE NOCASE,       -- type of that document
    xsmxguid    TEXT COLLATE NOCASE,       -- key of the item
    a1          TEXT COLLATE NOCASE,       -- salesmen of the line, "\"-separated
    a2          REAL,                      -- discount granted
    a3          REAL                       -- amount received
);
CREATE UNIQUE INDEX t03a05_mxguid ON t03a05 (mxguid);
-- A receipt's lines by receipt, carrying the item keys and amounts, so
-- that the head's sums and count of lines with an item (totals_heads.sql)
-- read the index alone.
CREATE INDEX t03a05_djbh ON t03a05 (djbh, xsmxguid, xsdjbh, a2, a3);
CREATE INDEX t03a05_xsdjbh ON t03a05 (xsdjbh);
CREATE INDEX t03a05_xsmxguid ON t03a05 (xsmxguid);

------------------------------------------------------------------ receipt shares per salesman
-- A share belongs to its allocation line through (djbh, xsmxguid).
CREATE TABLE t03a06 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- receipt
    mxguid      TEXT COLLATE NOCASE,       -- share key (GUID)
    xsmxguid    TEXT COLLATE NOCASE,       -- key of the item
    zydm        TEXT COLLATE NOCASE,       -- salesman credited; empty: no salesman
    a1          REAL,                      -- part of the amount received
    a2          REAL,                      -- part of the discount
    skmxguid    TEXT COLLATE NOCASE        -- the allocation line (t03a05.mxguid)
);
CREATE UNIQUE INDEX t03a06_mxguid ON t03a06 (mxguid);
CREATE INDEX t03a06_djbh_item ON t03a06 (djbh, xsmxguid);

------------------------------------------------------------------ receivable adjustments
-- One row per adjustment line; the lines of one adjustment share djbh.
CREATE TABLE t03a07 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- adjustment number
    djtypebh    TEXT COLLATE NOCASE,       -- 301 increase, 302 decrease
    djdate      DATETIME,                  -- adjustment date
    khdm        TEXT COLLATE NOCASE,       -- customer
    spdm        TEXT COLLATE NOCASE,       -- product
    zydm        TEXT COLLATE NOCASE,       -- salesman
    czydm       TEXT COLLATE NOCASE,       -- operator
    mxguid      TEXT COLLATE NOCASE,       -- line key (GUID)
    a1          BOOLEAN DEFAULT 0,         -- a decrease
    a2          REAL,                      -- quantity
    a3          REAL,                      -- amount
    a4          TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX t03a07_mxguid ON t03a07 (mxguid);
CREATE INDEX t03a07_djbh ON t03a07 (djbh);
CREATE INDEX t03a07_djdate ON t03a07 (djdate);
CREATE INDEX t03a07_khdm ON t03a07 (khdm);
-- The receivable movements (ShouldCollection) name the customer as ifnull(khdm, ''):
-- this index lets one customer's movements of a period be found without a scan.
CREATE INDEX t03a07_customer_date ON t03a07 (ifnull(khdm, ''), djdate);

------------------------------------------------------------------ flow document heads
-- What a distributor reports having passed on of one product.
CREATE TABLE t03a08 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 401
    djdate      DATETIME,                  -- document date
    khdm        TEXT COLLATE NOCASE,       -- reporting distributor
    spdm        TEXT COLLATE NOCASE,       -- product reported
    czydm       TEXT COLLATE NOCASE,       -- operator who created it
    a1          TEXT COLLATE NOCASE        -- remark (AES)
);
CREATE UNIQUE INDEX t03a08_djbh ON t03a08 (djbh);
CREATE INDEX t03a08_djdate ON t03a08 (djdate);
CREATE INDEX t03a08_khdm ON t03a08 (khdm);
CREATE INDEX t03a08_spdm ON t03a08 (spdm);

------------------------------------------------------------------ flow document lines
CREATE TABLE t03a09 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    psdate  DATETIME,                      -- delivery date
    khdm    TEXT COLLATE NOCASE,           -- customer delivered to
    lx      TEXT COLLATE NOCASE,           -- "0" terminal, "1" further distributor
    a1      REAL,                          -- quantity
    a2      REAL,                          -- unit price
    zydm    TEXT COLLATE NOCASE            -- salesman of the delivery
);
CREATE UNIQUE INDEX t03a09_mxguid ON t03a09 (mxguid);
CREATE INDEX t03a09_djbh ON t03a09 (djbh);
CREATE INDEX t03a09_psdate ON t03a09 (psdate);
CREATE INDEX t03a09_khdm ON t03a09 (khdm);

------------------------------------------------------------------ stock transfer heads
-- Between warehouses (601) or into a distributor's stock (602).
CREATE TABLE t03a10 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 601 or 602
    djdate      DATETIME,                  -- document date
    zydm        TEXT COLLATE NOCASE,       -- handling employee
    outckdm     TEXT COLLATE NOCASE,       -- source warehouse
    inckkhdm    TEXT COLLATE NOCASE,       -- destination warehouse (601) or customer (602)
    spdm        TEXT COLLATE NOCASE,       -- first product of the list
    a1          TEXT COLLATE NOCASE,       -- product codes of the lines, "\"-separated
    czydm       TEXT COLLATE NOCASE,       -- operator who saved it
    a2          TEXT COLLATE NOCASE        -- remark (AES)
);
CREATE UNIQUE INDEX t03a10_djbh ON t03a10 (djbh);
CREATE INDEX t03a10_djdate ON t03a10 (djdate);
CREATE INDEX t03a10_outckdm ON t03a10 (outckdm);
CREATE INDEX t03a10_inckkhdm ON t03a10 (inckkhdm);

------------------------------------------------------------------ stock transfer lines
CREATE TABLE t03a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL                           -- quantity
);
CREATE UNIQUE INDEX t03a11_mxguid ON t03a11 (mxguid);
CREATE INDEX t03a11_djbh ON t03a11 (djbh);
CREATE INDEX t03a11_spdm ON t03a11 (spdm);

------------------------------------------------------------------ loss, overflow and gift heads
-- Losses (701), overflows (702) and gifts (703).
CREATE TABLE t03a12 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 701, 702 or 703
    djdate      DATETIME,                  -- document date
    ckdm        TEXT COLLATE NOCASE,       -- warehouse
    zydm        TEXT COLLATE NOCASE,       -- handling employee
    czydm       TEXT COLLATE NOCASE,       -- operator
    a1          TEXT COLLATE NOCASE,       -- product codes of the lines, each followed by "\"
    a2          TEXT COLLATE NOCASE,       -- customer codes of the lines, the same way
    a3          TEXT COLLATE NOCASE,       -- staff codes of the lines, the same way
    a4          TEXT COLLATE NOCASE        -- remark (AES)
);
CREATE UNIQUE INDEX t03a12_djbh ON t03a12 (djbh);
CREATE INDEX t03a12_djdate ON t03a12 (djdate);
CREATE INDEX t03a12_ckdm ON t03a12 (ckdm);

------------------------------------------------------------------ loss, overflow and gift lines
CREATE TABLE t03a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL,                          -- unit price (the valuation price)
    khdm    TEXT COLLATE NOCASE,           -- customer the line concerns
    zydm    TEXT COLLATE NOCASE            -- employee the line concerns
);
CREATE UNIQUE INDEX t03a13_mxguid ON t03a13 (mxguid);
CREATE INDEX t03a13_djbh ON t03a13 (djbh);
CREATE INDEX t03a13_spdm ON t03a13 (spdm);
