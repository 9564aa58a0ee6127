-- The book's layout at version 60, as its schema table holds it (orvo-mkdb --print-layout).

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

CREATE TABLE analysis_groups_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    PRIMARY KEY (family, months, entity, code)
) WITHOUT ROWID;

CREATE TABLE analysis_totals_stale (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    kind    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (family, months, day, kind),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND (kind = 0 AND day = '' OR kind IN (0, 1) AND day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

CREATE TABLE box_lot_day_totals (
    djdate    DATETIME NOT NULL,
    djtypebh  TEXT COLLATE NOCASE NOT NULL,
    ckkhdm    TEXT COLLATE NOCASE NOT NULL,
    n         INTEGER NOT NULL,
    rk        REAL NOT NULL,
    ck        REAL NOT NULL,
    rk_low    REAL NOT NULL,
    ck_low    REAL NOT NULL,
    PRIMARY KEY (djdate, djtypebh, ckkhdm)
) WITHOUT ROWID;

CREATE TABLE box_lot_month_totals (
    months    TEXT NOT NULL,
    djtypebh  TEXT COLLATE NOCASE NOT NULL,
    ckkhdm    TEXT COLLATE NOCASE NOT NULL,
    n         INTEGER NOT NULL,
    rk        REAL NOT NULL,
    ck        REAL NOT NULL,
    rk_low    REAL NOT NULL,
    ck_low    REAL NOT NULL,
    PRIMARY KEY (months, djtypebh, ckkhdm)
) WITHOUT ROWID;

CREATE TABLE bs_day_totals (
    djdate  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    qc      REAL NOT NULL,
    dr      REAL NOT NULL,
    cr      REAL NOT NULL,
    n       INTEGER NOT NULL,
    costs   INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE bs_month_totals (
    months  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    qc      REAL NOT NULL,
    dr      REAL NOT NULL,
    cr      REAL NOT NULL,
    n       INTEGER NOT NULL
, costs INTEGER NOT NULL DEFAULT 0);

CREATE TABLE commission_day_totals (
    day     DATETIME NOT NULL,  -- the entries' djdate
    n       INTEGER NOT NULL,   -- the entries of the day
    je      REAL NOT NULL,      -- their net commission
    je_low  REAL NOT NULL,      -- what je leaves out of it
    PRIMARY KEY (day)
) WITHOUT ROWID;

CREATE TABLE cost_run_marks (
    id      INTEGER PRIMARY KEY,
    months  TEXT NOT NULL,              -- 'yyyy-mm'
    spdm    TEXT NOT NULL
);

CREATE TABLE cost_stale_products (
    family  TEXT NOT NULL,
    months  TEXT NOT NULL,
    spdm    TEXT NOT NULL COLLATE NOCASE, old_cb REAL,
    PRIMARY KEY (family, months, spdm)
) WITHOUT ROWID;

CREATE TABLE expense_code_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code,
    n       INTEGER NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL
);

CREATE TABLE expense_codes (
    id      INTEGER PRIMARY KEY,
    code    NOT NULL COLLATE NOCASE,
    months  TEXT
);

CREATE TABLE expense_documents (
    id        INTEGER PRIMARY KEY,
    djdate    COLLATE NOCASE,
    djbh      COLLATE NOCASE,
    djtypebh  COLLATE NOCASE
);

CREATE TABLE expense_entries (
    djdate  COLLATE NOCASE,
    doc     INTEGER NOT NULL,
    kmdm    INTEGER,
    khdm    INTEGER,
    spdm    INTEGER,
    zydm    INTEGER,
    je,
    mxguid  COLLATE NOCASE
);

CREATE TABLE expense_lines_stale (
    djdate  TEXT NOT NULL,
    djbh    TEXT NOT NULL,
    mxguid  TEXT NOT NULL, line INTEGER,
    PRIMARY KEY (djdate, djbh, mxguid)
) WITHOUT ROWID;

CREATE TABLE generated_document_sources (
    gendjbh  TEXT NOT NULL COLLATE NOCASE,
    srcdjbh  TEXT NOT NULL COLLATE NOCASE
);

CREATE TABLE ledger_documents_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL,
    djbh    TEXT NOT NULL,
    PRIMARY KEY (months, day, djbh),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND day GLOB months || '-[0-9][0-9]')
) WITHOUT ROWID;

CREATE TABLE loss_head_sums (
    id  INTEGER PRIMARY KEY,  -- the head (t03a12.id)
    sl  REAL NOT NULL,        -- its lines' quantities (t03a13.a1) added up
    je  REAL NOT NULL         -- their quantities times prices added up
);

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

CREATE TABLE month_costs_stale (
    months  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

CREATE TABLE month_totals_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    kind    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (months, day, kind),
    CHECK (kind = 2 AND months = '' AND day = ''
           OR kind IN (0, 1) AND months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
              AND (kind = 0 AND day = '' OR day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

CREATE TABLE payroll_month_totals (
    months  TEXT NOT NULL,
    zydm    TEXT COLLATE NOCASE,
    qc      REAL NOT NULL,
    qc_low  REAL NOT NULL,
    n       INTEGER NOT NULL
);

CREATE TABLE pl_day_totals (
    djdate  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    je      REAL NOT NULL,
    n       INTEGER NOT NULL,
    costs   INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pl_month_totals (
    months  TEXT NOT NULL,
    bh      TEXT,
    kmdm    TEXT,
    je      REAL NOT NULL,
    n       INTEGER NOT NULL
, costs INTEGER NOT NULL DEFAULT 0);

CREATE TABLE profit_account_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    TEXT NOT NULL,
    bh      TEXT NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL
);

CREATE TABLE profit_codes (
    id      INTEGER PRIMARY KEY,
    code    TEXT NOT NULL,
    months  TEXT
);

CREATE TABLE profit_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    code      INTEGER NOT NULL,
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
    yysj_low  REAL NOT NULL,
    PRIMARY KEY (entity, code, months)
) WITHOUT ROWID;

CREATE TABLE profit_rate_months (
    months  TEXT NOT NULL,
    kind    TEXT NOT NULL,
    khdm    INTEGER,
    spdm    INTEGER,
    k       TEXT
);

CREATE TABLE profit_tax_month_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code    INTEGER NOT NULL,
    kind    TEXT NOT NULL,
    pskhdm  INTEGER NOT NULL,
    spdm    INTEGER NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL,
    PRIMARY KEY (entity, kind, months, code, pskhdm, spdm)
) WITHOUT ROWID;

CREATE TABLE purchase_days_stale (
    months  TEXT NOT NULL,
    day     TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (months, day),
    CHECK (months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(months, 6, 2) BETWEEN '01' AND '12'
           AND (day = '' OR day GLOB months || '-[0-9][0-9]'))
) WITHOUT ROWID;

CREATE TABLE purchase_head_amounts (
    id            INTEGER PRIMARY KEY,  -- the head (t02a01.id)
    paid_sum      REAL NOT NULL,        -- paid: payments and at entry
    discount_sum  REAL NOT NULL,        -- discount: payments and at entry
    unpaid        REAL NOT NULL         -- amount less both
);

CREATE TABLE purchase_month_totals (
    months    TEXT NOT NULL,
    entity    TEXT NOT NULL,
    code      TEXT COLLATE NOCASE,
    sl        REAL NOT NULL,
    je        REAL NOT NULL,
    sl_low    REAL NOT NULL,
    je_low    REAL NOT NULL,
    n         INTEGER NOT NULL
);

CREATE TABLE purchase_payment_sums (
    djbh      TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    paid      REAL NOT NULL,
    discount  REAL NOT NULL
) WITHOUT ROWID;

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

CREATE TABLE receivable_item_sums (
    djbh      TEXT NOT NULL COLLATE NOCASE,  -- the item's document number, '' for none
    source    INTEGER NOT NULL,  -- 0 a sales line (t03a02), 1 an adjustment (t03a07), 2 an opening (t01a18)
    id        INTEGER NOT NULL,  -- the item's row id in its table
    received  REAL NOT NULL,     -- its allocations' discounts (t03a05.a2) and amounts (a3) added up
    PRIMARY KEY (djbh, source, id)
) WITHOUT ROWID;

CREATE TABLE receivable_month_totals (
    months   TEXT NOT NULL,
    khdm     TEXT NOT NULL,
    chg      REAL NOT NULL,
    xs       REAL NOT NULL,
    th       REAL NOT NULL,
    yh       REAL NOT NULL,
    hk       REAL NOT NULL,
    zj       REAL NOT NULL,
    js       REAL NOT NULL,
    chg_low  REAL NOT NULL,
    xs_low   REAL NOT NULL,
    th_low   REAL NOT NULL,
    yh_low   REAL NOT NULL,
    hk_low   REAL NOT NULL,
    zj_low   REAL NOT NULL,
    js_low   REAL NOT NULL,
    n        INTEGER NOT NULL
);

CREATE TABLE receivable_statement_days (
    khdm     TEXT NOT NULL,
    djdate   TEXT NOT NULL,
    n        INTEGER NOT NULL,
    chg      REAL NOT NULL,
    chg_low  REAL NOT NULL,
    PRIMARY KEY (khdm, djdate)
) WITHOUT ROWID;

CREATE TABLE receivable_year_totals (
    months   TEXT NOT NULL,
    khdm     TEXT NOT NULL,
    chg      REAL NOT NULL,
    chg_low  REAL NOT NULL,
    n        INTEGER NOT NULL
);

CREATE TABLE renumbered_documents (
    djbh  TEXT NOT NULL PRIMARY KEY
) WITHOUT ROWID;

CREATE TABLE sales_cost_quantities (
    djdate     TEXT NOT NULL,
    spdm       TEXT NOT NULL COLLATE NOCASE,
    sold       REAL NOT NULL,
    returned   REAL NOT NULL,
    sold_n     INTEGER NOT NULL,
    returned_n INTEGER NOT NULL,
    PRIMARY KEY (djdate, spdm)
) WITHOUT ROWID;

CREATE TABLE sales_head_sums (
    id        INTEGER PRIMARY KEY,  -- the head (t03a01.id)
    received  REAL NOT NULL,        -- its allocations' amounts received (t03a05.a3) added up
    discount  REAL NOT NULL,        -- their discounts (t03a05.a2) added up
    lined     INTEGER NOT NULL      -- 1 when a line (t03a02) belongs to it, else 0
);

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

CREATE TABLE t01a04 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    dwdm    TEXT COLLATE NOCASE,           -- unit code (GUID)
    a1      TEXT COLLATE NOCASE,           -- unit number
    a2      TEXT COLLATE NOCASE            -- unit name (plain)
);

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

CREATE TABLE t01a10 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE,           -- a1..a5 (AES)
    a2      TEXT COLLATE NOCASE,
    a3      TEXT COLLATE NOCASE,
    a4      TEXT COLLATE NOCASE,
    a5      TEXT COLLATE NOCASE
);

CREATE TABLE t01a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE,
    a2      TEXT COLLATE NOCASE,           -- key
    a3      TEXT COLLATE NOCASE            -- value
);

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

CREATE TABLE t01a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    czydm   TEXT COLLATE NOCASE,           -- operator
    a2      INTEGER DEFAULT 0,             -- module right
    a3      TEXT COLLATE NOCASE,           -- JSON object: field or action -> 0/1
    a4      TEXT COLLATE NOCASE            -- module class name
);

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

CREATE TABLE t01a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE            -- caption
);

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

CREATE TABLE t01a21 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    lxdm    TEXT COLLATE NOCASE,           -- category code (GUID)
    a2      TEXT COLLATE NOCASE,           -- number within its kind
    a3      TEXT COLLATE NOCASE,           -- name (AES)
    a4      BOOLEAN DEFAULT 0,             -- hidden
    a5      INTEGER DEFAULT 0,             -- kind (which list it belongs to)
    a6      BOOLEAN DEFAULT 0              -- changeable
);

CREATE TABLE t01a22 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tname       TEXT COLLATE NOCASE,
    cname       TEXT COLLATE NOCASE,
    dm          TEXT COLLATE NOCASE,
    sortindex   INTEGER DEFAULT 0,
    sortkey     TEXT COLLATE NOCASE
);

CREATE TABLE t01a23 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    bhdate      DATETIME,                  -- day of the counter
    bhindex     TEXT COLLATE NOCASE        -- last number given that day
);

CREATE TABLE t01a24 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    djname      TEXT COLLATE NOCASE,
    djbhhead    TEXT COLLATE NOCASE,       -- document-number prefix
    lx          TEXT COLLATE NOCASE        -- "0" for the types that move stock
);

CREATE TABLE t01a25 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,
    mxguid  TEXT COLLATE NOCASE,           -- document line
    a1      REAL DEFAULT 0                 -- linked quantity
);

CREATE TABLE t01a26 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,
    mxguid  TEXT COLLATE NOCASE,           -- document line
    spdm    TEXT COLLATE NOCASE,
    a1      TEXT COLLATE NOCASE,           -- box number
    a2      TEXT COLLATE NOCASE,           -- lot number
    a3      REAL DEFAULT 0                 -- quantity
);

CREATE TABLE t01a27 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    khdm    TEXT COLLATE NOCASE,           -- distributor
    spdm    TEXT COLLATE NOCASE,
    a1      REAL                           -- opening quantity (empty allowed)
);

CREATE TABLE t01a29 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    spdm    TEXT COLLATE NOCASE,
    months  TEXT COLLATE NOCASE,           -- 'yyyymm', "190001" the opening
    cb      REAL DEFAULT 0,                -- unit cost
    jysl    REAL DEFAULT 0                 -- closing quantity
);

CREATE TABLE t01a30 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      DATETIME,                      -- start date of the book
    a2      DATETIME                       -- end date
);

CREATE TABLE t01a31 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djtypebh    TEXT COLLATE NOCASE,
    spdm        TEXT COLLATE NOCASE,
    wldwdm      TEXT COLLATE NOCASE,       -- supplier or customer
    a1          REAL DEFAULT 0,            -- last unit price
    kpdwdm      TEXT COLLATE NOCASE,       -- last invoicing unit
    a2          REAL DEFAULT 0             -- last invoice price
);

CREATE TABLE t01a32 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    a1      TEXT COLLATE NOCASE            -- statement text, enciphered
);

CREATE TABLE t01a33 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    modulename  TEXT COLLATE NOCASE,       -- module class name
    a1          TEXT COLLATE NOCASE        -- action names, comma separated
);

CREATE TABLE t01a34 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    jldm    TEXT COLLATE NOCASE,           -- entry key (GUID)
    zydm    TEXT COLLATE NOCASE,           -- employee
    a1      REAL                           -- wages owed at the start
);

CREATE TABLE t01a35 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    czydm   TEXT COLLATE NOCASE,           -- operator
    a1      TEXT COLLATE NOCASE,           -- machine name
    a2      TEXT COLLATE NOCASE            -- MAC address
);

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

CREATE TABLE t03a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    khdm    TEXT COLLATE NOCASE,           -- customer
    ysdw    TEXT COLLATE NOCASE            -- carrier
);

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

CREATE TABLE t03a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL                           -- quantity
);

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

CREATE TABLE t04a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- invoice
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL                           -- unit price
);

CREATE TABLE t04a03 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the input invoice
    dkdate  DATETIME,                      -- deduction date
    a1      REAL,                          -- deduction rate applied
    a2      REAL                           -- input tax deducted
);

CREATE TABLE t04a04 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the input invoice
    czydm   TEXT COLLATE NOCASE            -- operator
);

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

CREATE TABLE t04a12 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- invoice
    spdm    TEXT COLLATE NOCASE,           -- product
    a1      REAL,                          -- quantity
    a2      REAL                           -- unit price
);

CREATE TABLE t04a13 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE TABLE t04a14 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- the output invoice
    czydm   TEXT COLLATE NOCASE            -- operator
);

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

CREATE TABLE t04a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    kpdwdm  TEXT COLLATE NOCASE,           -- invoicing unit
    czydm   TEXT COLLATE NOCASE            -- operator
);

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

CREATE TABLE t05a02 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- voucher
    kmdm    TEXT COLLATE NOCASE,           -- expense account
    a1      REAL,                          -- amount
    zydm    TEXT COLLATE NOCASE            -- staff member the expense is booked to
);

CREATE TABLE t05a03 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid      TEXT COLLATE NOCASE,       -- row key (GUID)
    djbh        TEXT COLLATE NOCASE,       -- voucher
    zbmxguid    TEXT COLLATE NOCASE,       -- the expense line (t05a02.mxguid)
    khdm        TEXT COLLATE NOCASE,       -- customer
    spdm        TEXT COLLATE NOCASE,       -- product
    a1          REAL                       -- amount allotted
);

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

CREATE TABLE t05a08 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 904
    djdate      DATETIME,                  -- voucher date
    a1          REAL,                      -- total of the debits
    czydm       TEXT COLLATE NOCASE,       -- operator
    a2          TEXT COLLATE NOCASE        -- remark (plain)
);

CREATE TABLE t05a09 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- voucher
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    kmdm    TEXT COLLATE NOCASE,           -- account
    a1      REAL,                          -- debit
    a2      REAL                           -- credit
);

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

CREATE TABLE t05a11 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule
    mxguid  TEXT COLLATE NOCASE,           -- tier key (GUID)
    snum    REAL,                          -- lower bound, exclusive
    enum    REAL,                          -- upper bound, inclusive; -1 open
    ytbl    REAL                           -- rate: per unit, or a percentage of the amount
);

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

CREATE TABLE t05a15 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    gzguid  TEXT COLLATE NOCASE,           -- accrual rule paid
    a1      REAL                           -- amount paid on the rule
);

CREATE TABLE t05a16 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- accrual rule
    a1      REAL                           -- owed under the rule at the start
);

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

CREATE TABLE t05a18 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid      TEXT COLLATE NOCASE,       -- rule, or rule + "_last"
    datetype    DATETIME,                  -- end of the period
    flag        BOOLEAN DEFAULT 0          -- a period waiting to be generated again
);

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

CREATE TABLE t05a20 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- rule
    mxguid  TEXT COLLATE NOCASE,           -- tier key (GUID)
    snum    REAL,                          -- lower bound, exclusive
    enum    REAL,                          -- upper bound, inclusive; -1 open
    ytbl    REAL                           -- rate: per unit, or a percentage of the amount
);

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

CREATE TABLE t05a23 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    lmguid      TEXT COLLATE NOCASE,       -- item key (GUID)
    lm          TEXT COLLATE NOCASE,       -- item name (plain)
    lb          TEXT COLLATE NOCASE,       -- "0" addition, otherwise deduction
    zt          BOOLEAN DEFAULT 0,         -- enabled
    flag        TEXT COLLATE NOCASE,
    showindex   INTEGER                    -- column order
);

CREATE TABLE t05a24 (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh        TEXT COLLATE NOCASE,       -- document number
    djtypebh    TEXT COLLATE NOCASE,       -- 1101
    djdate      DATETIME,                  -- date of the table
    gzmonth     TEXT COLLATE NOCASE,       -- salary month 'yyyy-MM'
    czydm       TEXT COLLATE NOCASE,       -- operator
    a1          TEXT COLLATE NOCASE        -- remark (AES)
);

CREATE TABLE t05a25 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    djbh    TEXT COLLATE NOCASE,           -- head
    zydm    TEXT COLLATE NOCASE,           -- employee
    lmguid  TEXT COLLATE NOCASE,           -- salary item (t05a23)
    a1      REAL                           -- amount
);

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

CREATE TABLE t05a27 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    djbh    TEXT COLLATE NOCASE,           -- head
    mxguid  TEXT COLLATE NOCASE,           -- line key (GUID)
    zydm    TEXT COLLATE NOCASE,           -- employee paid
    a1      REAL                           -- amount paid
);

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

CREATE TABLE t05a29 (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    gzguid  TEXT COLLATE NOCASE,           -- commission rule
    a1      REAL                           -- owed under the rule at the start
);

CREATE TABLE tax_deduction_units (
    id      INTEGER PRIMARY KEY,   -- the deduction (t04a03.id)
    kpdwdm  TEXT COLLATE NOCASE,   -- its invoice's unit (t04a01.kpdwdm)
    day     TEXT                   -- its day: substr(dkdate, 1, 10)
);

CREATE TABLE tax_month_totals (
    months  TEXT NOT NULL,
    kpdwdm  TEXT COLLATE NOCASE,
    qc      REAL NOT NULL,
    qc_low  REAL NOT NULL,
    n       INTEGER NOT NULL
);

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

CREATE INDEX accrual_day_totals_djdate ON accrual_day_totals (djdate);

CREATE INDEX bs_day_totals_djdate ON bs_day_totals (djdate, bh);

CREATE INDEX bs_month_totals_months ON bs_month_totals (months, bh);

CREATE INDEX expense_code_totals_months ON expense_code_totals (entity, months, code, n, je, je_low);

CREATE UNIQUE INDEX expense_codes_code ON expense_codes (code COLLATE BINARY);

CREATE INDEX expense_codes_nocase ON expense_codes (code);

CREATE INDEX expense_documents_djbh ON expense_documents (djbh, djdate);

CREATE INDEX expense_entries_djdate ON expense_entries (djdate);

CREATE INDEX expense_entries_khdm ON expense_entries (khdm, djdate);

CREATE INDEX expense_entries_line_ends ON expense_entries (doc, substr(mxguid, -4));

CREATE INDEX expense_entries_spdm ON expense_entries (spdm, djdate);

CREATE INDEX expense_entries_zydm ON expense_entries (zydm, djdate);

CREATE INDEX generated_document_sources_gen ON generated_document_sources (gendjbh);

CREATE INDEX generated_document_sources_src ON generated_document_sources (srcdjbh);

CREATE INDEX ledger_documents_stale_djbh ON ledger_documents_stale (djbh);

CREATE INDEX money_day_totals_djdate ON money_day_totals (djdate, bh, djtypebh, kmdm, inc, dec, inc_low, dec_low);

CREATE INDEX payroll_month_totals_months ON payroll_month_totals (months);

CREATE INDEX payroll_month_totals_zydm ON payroll_month_totals (zydm, months);

CREATE INDEX pl_day_totals_djdate ON pl_day_totals (djdate, bh);

CREATE INDEX pl_month_totals_months ON pl_month_totals (months, bh);

CREATE INDEX profit_account_month_totals_months ON profit_account_month_totals (entity, months);

CREATE UNIQUE INDEX profit_codes_code ON profit_codes (code);

CREATE INDEX profit_month_totals_months ON profit_month_totals (entity, months);

CREATE INDEX profit_rate_months_keys ON profit_rate_months (kind, khdm, spdm, months, k);

CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months);

CREATE INDEX purchase_month_totals_code
    ON purchase_month_totals (entity, code, months, sl, je, sl_low, je_low);

CREATE INDEX purchase_month_totals_months ON purchase_month_totals (months);

CREATE INDEX pure_month_totals_code
    ON pure_month_totals (entity, code, months, src, djtypebh, sl, je, sl_low, je_low, cb, cb_low);

CREATE INDEX pure_month_totals_entity ON pure_month_totals (entity, months);

CREATE INDEX receivable_month_totals_khdm ON receivable_month_totals (khdm, months);

CREATE INDEX receivable_month_totals_months ON receivable_month_totals (months);

CREATE INDEX receivable_statement_days_djdate ON receivable_statement_days (djdate);

CREATE INDEX receivable_year_totals_khdm ON receivable_year_totals (khdm, months);

CREATE INDEX sales_month_totals_code
    ON sales_month_totals (entity, code, months, djtypebh, sl, je, sl_low, je_low, cb, cb_low);

CREATE INDEX sales_month_totals_entity ON sales_month_totals (entity, months);

CREATE INDEX t01a01_a2 ON t01a01 (a2);

CREATE INDEX t01a01_a2_number ON t01a01 (CAST(a2 AS REAL));

CREATE UNIQUE INDEX t01a01_gysdm ON t01a01 (gysdm);

CREATE INDEX t01a02_a1 ON t01a02 (a1);

CREATE INDEX t01a02_a1_number ON t01a02 (CAST(a1 AS REAL));

CREATE INDEX t01a02_bh ON t01a02 (bh);

CREATE UNIQUE INDEX t01a02_khdm ON t01a02 (khdm);

CREATE INDEX t01a02_lxdm ON t01a02 (lxdm);

CREATE INDEX t01a02_parent ON t01a02 (parent);

CREATE INDEX t01a03_a2 ON t01a03 (a2);

CREATE INDEX t01a03_a2_number ON t01a03 (CAST(a2 AS REAL));

CREATE INDEX t01a03_dwdm ON t01a03 (dwdm);

CREATE INDEX t01a03_lxdm ON t01a03 (lxdm);

CREATE UNIQUE INDEX t01a03_spdm ON t01a03 (spdm);

CREATE UNIQUE INDEX t01a04_dwdm ON t01a04 (dwdm);

CREATE INDEX t01a05_a1_number ON t01a05 (CAST(a1 AS REAL));

CREATE INDEX t01a05_bh ON t01a05 (bh);

CREATE UNIQUE INDEX t01a05_bmdm ON t01a05 (bmdm);

CREATE INDEX t01a05_parent ON t01a05 (parent);

CREATE INDEX t01a06_a2 ON t01a06 (a2);

CREATE INDEX t01a06_a2_number ON t01a06 (CAST(a2 AS REAL));

CREATE INDEX t01a06_bmdm ON t01a06 (bmdm);

CREATE UNIQUE INDEX t01a06_zydm ON t01a06 (zydm);

CREATE INDEX t01a07_a2 ON t01a07 (a2);

CREATE INDEX t01a07_a2_number ON t01a07 (CAST(a2 AS REAL));

CREATE UNIQUE INDEX t01a07_kpdwdm ON t01a07 (kpdwdm);

CREATE UNIQUE INDEX t01a08_bh ON t01a08 (bh);

CREATE INDEX t01a08_glkm ON t01a08 (glkm);

CREATE UNIQUE INDEX t01a08_kmdm ON t01a08 (kmdm);

CREATE INDEX t01a08_parent ON t01a08 (parent);

CREATE INDEX t01a09_a2 ON t01a09 (a2);

CREATE INDEX t01a09_a2_number ON t01a09 (CAST(a2 AS REAL));

CREATE UNIQUE INDEX t01a09_ckdm ON t01a09 (ckdm);

CREATE INDEX t01a11_a2 ON t01a11 (a2, a1);

CREATE INDEX t01a12_a3 ON t01a12 (a3);

CREATE UNIQUE INDEX t01a12_czydm ON t01a12 (czydm);

CREATE INDEX t01a13_czydm ON t01a13 (czydm, a4);

CREATE INDEX t01a14_a2 ON t01a14 (a2);

CREATE INDEX t01a15_modulename ON t01a15 (modulename, showindex);

CREATE INDEX t01a16_a1 ON t01a16 (a1);

CREATE INDEX t01a18_customer ON t01a18 (ifnull(khdm, ''));

CREATE INDEX t01a18_djbh ON t01a18 (djbh);

CREATE UNIQUE INDEX t01a18_jldm ON t01a18 (jldm);

CREATE INDEX t01a18_khdm ON t01a18 (khdm);

CREATE INDEX t01a18_kpdwdm ON t01a18 (kpdwdm);

CREATE INDEX t01a18_spdm ON t01a18 (spdm);

CREATE INDEX t01a18_zydm ON t01a18 (zydm);

CREATE INDEX t01a19_djbh ON t01a19 (djbh);

CREATE INDEX t01a19_gysdm ON t01a19 (gysdm);

CREATE UNIQUE INDEX t01a19_jldm ON t01a19 (jldm);

CREATE INDEX t01a19_kpdwdm ON t01a19 (kpdwdm);

CREATE INDEX t01a19_spdm ON t01a19 (spdm);

CREATE INDEX t01a20_ckdm ON t01a20 (ckdm);

CREATE UNIQUE INDEX t01a20_jldm ON t01a20 (jldm);

CREATE INDEX t01a20_spdm ON t01a20 (spdm);

CREATE INDEX t01a21_a5 ON t01a21 (a5, a2);

CREATE UNIQUE INDEX t01a21_lxdm ON t01a21 (lxdm);

CREATE INDEX t01a22_dm ON t01a22 (dm, sortindex);

CREATE INDEX t01a22_key ON t01a22 (tname, cname, sortkey);

CREATE INDEX t01a22_order ON t01a22 (tname, cname, sortindex);

CREATE UNIQUE INDEX t01a23_type_date ON t01a23 (djtypebh, bhdate);

CREATE UNIQUE INDEX t01a24_djtypebh ON t01a24 (djtypebh);

CREATE INDEX t01a25_djbh ON t01a25 (djbh);

CREATE INDEX t01a25_mxguid ON t01a25 (mxguid);

CREATE INDEX t01a26_djbh ON t01a26 (djbh);

CREATE INDEX t01a26_mxguid ON t01a26 (mxguid);

CREATE UNIQUE INDEX t01a27_kh_sp ON t01a27 (khdm, spdm);

CREATE INDEX t01a29_month_closings ON t01a29 (months, spdm, cb, jysl);

CREATE UNIQUE INDEX t01a29_sp_month ON t01a29 (spdm, months);

CREATE UNIQUE INDEX t01a31_type_sp_partner ON t01a31 (djtypebh, spdm, wldwdm);

CREATE INDEX t01a31_wldwdm ON t01a31 (wldwdm);

CREATE INDEX t01a33_modulename ON t01a33 (modulename);

CREATE UNIQUE INDEX t01a34_jldm ON t01a34 (jldm);

CREATE INDEX t01a34_zydm ON t01a34 (zydm);

CREATE INDEX t01a35_czydm ON t01a35 (czydm);

CREATE UNIQUE INDEX t01a35_mxguid ON t01a35 (mxguid);

CREATE UNIQUE INDEX t02a01_djbh ON t02a01 (djbh);

CREATE INDEX t02a01_djdate ON t02a01 (djdate);

CREATE INDEX t02a01_gysdm ON t02a01 (gysdm, djdate, djtypebh, id);

CREATE INDEX t02a01_paid_date ON t02a01 (coalesce(nullif(sfkdate, ''), djdate));

CREATE INDEX t02a01_spdm ON t02a01 (spdm, djdate, djtypebh, id);

CREATE INDEX t02a01_type_date ON t02a01 (djtypebh, djdate, id, djbh, gysdm, kmdm, a2, a4, a5, a8, a11);

CREATE INDEX t02a02_djbh ON t02a02 (djbh);

CREATE UNIQUE INDEX t02a02_mxguid ON t02a02 (mxguid);

CREATE INDEX t02a02_spdm ON t02a02 (spdm);

CREATE INDEX t02a03_djbh ON t02a03 (djbh, id, a1, a2);

CREATE INDEX t02a03_fkdate ON t02a03 (fkdate);

CREATE UNIQUE INDEX t02a03_mxguid ON t02a03 (mxguid);

CREATE INDEX t03a01_ckkhdm ON t03a01 (ckkhdm);

CREATE INDEX t03a01_customer_date ON t03a01 (ifnull(khdm, ''), djdate);

CREATE UNIQUE INDEX t03a01_djbh ON t03a01 (djbh);

CREATE INDEX t03a01_djdate ON t03a01 (djdate);

CREATE INDEX t03a01_khdm ON t03a01 (khdm);

CREATE INDEX t03a01_list ON t03a01 (djtypebh, djdate, khdm, djbh, a2, a3, a4, a5, a6);

CREATE INDEX t03a01_refund_customer_date ON t03a01 (ifnull(khdm, ''), coalesce(nullif(sfkdate, ''), djdate))
WHERE djtypebh = '203';

CREATE INDEX t03a01_spdm ON t03a01 (spdm);

CREATE INDEX t03a01_type_date ON t03a01 (djtypebh, djdate);

CREATE INDEX t03a01_zydm ON t03a01 (zydm);

CREATE INDEX t03a02_djbh ON t03a02 (djbh);

CREATE UNIQUE INDEX t03a02_mxguid ON t03a02 (mxguid);

CREATE INDEX t03a02_spdm ON t03a02 (spdm);

CREATE INDEX t03a02_zydm ON t03a02 (zydm);

CREATE UNIQUE INDEX t03a03_khdm ON t03a03 (khdm);

CREATE INDEX t03a04_customer_date ON t03a04 (ifnull(khdm, ''), djdate);

CREATE UNIQUE INDEX t03a04_djbh ON t03a04 (djbh);

CREATE INDEX t03a04_djdate ON t03a04 (djdate, id, djbh, khdm, a2, yh, je);

CREATE INDEX t03a04_khdm ON t03a04 (khdm, djdate, djbh);

CREATE INDEX t03a04_unlisted ON t03a04 (djdate) WHERE items = 0;

CREATE INDEX t03a05_djbh ON t03a05 (djbh, xsmxguid);

CREATE UNIQUE INDEX t03a05_mxguid ON t03a05 (mxguid);

CREATE INDEX t03a05_xsdjbh ON t03a05 (xsdjbh);

CREATE INDEX t03a05_xsmxguid ON t03a05 (xsmxguid);

CREATE INDEX t03a06_djbh_item ON t03a06 (djbh, xsmxguid);

CREATE UNIQUE INDEX t03a06_mxguid ON t03a06 (mxguid);

CREATE INDEX t03a07_customer_date ON t03a07 (ifnull(khdm, ''), djdate);

CREATE INDEX t03a07_djbh ON t03a07 (djbh);

CREATE INDEX t03a07_djdate ON t03a07 (djdate);

CREATE INDEX t03a07_khdm ON t03a07 (khdm);

CREATE UNIQUE INDEX t03a07_mxguid ON t03a07 (mxguid);

CREATE UNIQUE INDEX t03a08_djbh ON t03a08 (djbh);

CREATE INDEX t03a08_djdate ON t03a08 (djdate);

CREATE INDEX t03a08_khdm ON t03a08 (khdm);

CREATE INDEX t03a08_spdm ON t03a08 (spdm);

CREATE INDEX t03a09_djbh ON t03a09 (djbh);

CREATE INDEX t03a09_khdm ON t03a09 (khdm);

CREATE UNIQUE INDEX t03a09_mxguid ON t03a09 (mxguid);

CREATE INDEX t03a09_psdate ON t03a09 (psdate);

CREATE UNIQUE INDEX t03a10_djbh ON t03a10 (djbh);

CREATE INDEX t03a10_djdate ON t03a10 (djdate);

CREATE INDEX t03a10_inckkhdm ON t03a10 (inckkhdm);

CREATE INDEX t03a10_outckdm ON t03a10 (outckdm);

CREATE INDEX t03a11_djbh ON t03a11 (djbh);

CREATE UNIQUE INDEX t03a11_mxguid ON t03a11 (mxguid);

CREATE INDEX t03a11_spdm ON t03a11 (spdm);

CREATE INDEX t03a12_ckdm ON t03a12 (ckdm);

CREATE UNIQUE INDEX t03a12_djbh ON t03a12 (djbh);

CREATE INDEX t03a12_djdate ON t03a12 (djdate);

CREATE INDEX t03a13_djbh ON t03a13 (djbh);

CREATE UNIQUE INDEX t03a13_mxguid ON t03a13 (mxguid);

CREATE INDEX t03a13_spdm ON t03a13 (spdm);

CREATE UNIQUE INDEX t04a01_djbh ON t04a01 (djbh);

CREATE INDEX t04a01_djdate ON t04a01 (djdate, id, djtypebh, a1);

CREATE INDEX t04a01_fpbh ON t04a01 (fpbh);

CREATE INDEX t04a01_gysdm ON t04a01 (gysdm, djtypebh, djdate);

CREATE INDEX t04a01_kpdwdm ON t04a01 (kpdwdm, djtypebh, djbh, djdate);

CREATE INDEX t04a02_djbh ON t04a02 (djbh);

CREATE UNIQUE INDEX t04a02_mxguid ON t04a02 (mxguid);

CREATE INDEX t04a02_spdm ON t04a02 (spdm);

CREATE INDEX t04a03_djbh ON t04a03 (djbh, dkdate, a2);

CREATE INDEX t04a03_dkdate ON t04a03 (dkdate);

CREATE INDEX t04a04_djbh ON t04a04 (djbh);

CREATE UNIQUE INDEX t04a11_djbh ON t04a11 (djbh);

CREATE INDEX t04a11_djdate ON t04a11 (djdate);

CREATE INDEX t04a11_fpbh ON t04a11 (fpbh);

CREATE INDEX t04a11_khdm ON t04a11 (khdm, djtypebh, djdate);

CREATE INDEX t04a11_kpdwdm ON t04a11 (kpdwdm);

CREATE INDEX t04a11_kpdwdm_djdate ON t04a11 (kpdwdm, djdate);

CREATE INDEX t04a12_djbh ON t04a12 (djbh);

CREATE UNIQUE INDEX t04a12_mxguid ON t04a12 (mxguid);

CREATE INDEX t04a12_spdm ON t04a12 (spdm);

CREATE INDEX t04a14_djbh ON t04a14 (djbh);

CREATE UNIQUE INDEX t04a15_djbh ON t04a15 (djbh);

CREATE INDEX t04a15_djdate ON t04a15 (djdate);

CREATE INDEX t04a15_kpdwdm ON t04a15 (kpdwdm);

CREATE INDEX t04a15_kpdwdm_djdate ON t04a15 (kpdwdm, djdate);

CREATE INDEX t04a16_kpdwdm ON t04a16 (kpdwdm);

CREATE UNIQUE INDEX t05a01_djbh ON t05a01 (djbh);

CREATE INDEX t05a01_djdate ON t05a01 (djdate);

CREATE INDEX t05a01_djtypebh_djdate ON t05a01 (djtypebh, djdate, id, djbh, kmdm, je);

CREATE INDEX t05a01_kmdm ON t05a01 (kmdm);

CREATE INDEX t05a02_djbh ON t05a02 (djbh);

CREATE INDEX t05a02_djbh_a1 ON t05a02 (djbh, a1);

CREATE INDEX t05a02_kmdm ON t05a02 (kmdm);

CREATE UNIQUE INDEX t05a02_mxguid ON t05a02 (mxguid);

CREATE INDEX t05a03_djbh ON t05a03 (djbh);

CREATE UNIQUE INDEX t05a03_mxguid ON t05a03 (mxguid);

CREATE INDEX t05a03_zbmxguid ON t05a03 (zbmxguid);

CREATE INDEX t05a05_djbh ON t05a05 (djbh);

CREATE INDEX t05a05_djdate ON t05a05 (djdate);

CREATE INDEX t05a05_inkmdm ON t05a05 (inkmdm);

CREATE UNIQUE INDEX t05a05_mxguid ON t05a05 (mxguid);

CREATE INDEX t05a05_outkmdm ON t05a05 (outkmdm);

CREATE UNIQUE INDEX t05a06_djbh ON t05a06 (djbh);

CREATE INDEX t05a06_djdate ON t05a06 (djdate);

CREATE INDEX t05a07_djbh ON t05a07 (djbh);

CREATE INDEX t05a07_dwdm ON t05a07 (dwdm);

CREATE INDEX t05a07_kmdm ON t05a07 (kmdm);

CREATE UNIQUE INDEX t05a07_mxguid ON t05a07 (mxguid);

CREATE UNIQUE INDEX t05a08_djbh ON t05a08 (djbh);

CREATE INDEX t05a08_djdate ON t05a08 (djdate);

CREATE INDEX t05a09_djbh ON t05a09 (djbh);

CREATE INDEX t05a09_kmdm ON t05a09 (kmdm);

CREATE UNIQUE INDEX t05a09_mxguid ON t05a09 (mxguid);

CREATE UNIQUE INDEX t05a10_gzguid ON t05a10 (gzguid);

CREATE INDEX t05a10_jsrdm ON t05a10 (jsrdm);

CREATE INDEX t05a10_kmdm ON t05a10 (kmdm);

CREATE INDEX t05a11_gzguid ON t05a11 (gzguid);

CREATE UNIQUE INDEX t05a11_mxguid ON t05a11 (mxguid);

CREATE UNIQUE INDEX t05a12_djbh ON t05a12 (djbh);

CREATE INDEX t05a12_djdate ON t05a12 (djdate);

CREATE INDEX t05a12_djdate_a1 ON t05a12 (djdate, a1, kmdm, jsrdm, ytdx);

CREATE INDEX t05a12_gzguid ON t05a12 (gzguid);

CREATE INDEX t05a12_kmdm ON t05a12 (kmdm);

CREATE INDEX t05a12_ywdjbh ON t05a12 (ywdjbh);

CREATE INDEX t05a13_djbh ON t05a13 (djbh);

CREATE INDEX t05a13_khdm ON t05a13 (khdm);

CREATE UNIQUE INDEX t05a14_djbh ON t05a14 (djbh);

CREATE INDEX t05a14_djdate ON t05a14 (djdate);

CREATE INDEX t05a14_zydm ON t05a14 (zydm);

CREATE INDEX t05a15_djbh ON t05a15 (djbh);

CREATE INDEX t05a15_gzguid ON t05a15 (gzguid);

CREATE UNIQUE INDEX t05a15_mxguid ON t05a15 (mxguid);

CREATE UNIQUE INDEX t05a16_gzguid ON t05a16 (gzguid);

CREATE INDEX t05a17_djbh ON t05a17 (djbh);

CREATE INDEX t05a17_djdate ON t05a17 (djdate);

CREATE INDEX t05a17_newgzguid ON t05a17 (newgzguid);

CREATE INDEX t05a17_oldgzguid ON t05a17 (oldgzguid);

CREATE INDEX t05a18_gzguid ON t05a18 (gzguid, datetype);

CREATE UNIQUE INDEX t05a19_gzguid ON t05a19 (gzguid);

CREATE INDEX t05a19_jsrdm ON t05a19 (jsrdm);

CREATE INDEX t05a20_gzguid ON t05a20 (gzguid);

CREATE UNIQUE INDEX t05a20_mxguid ON t05a20 (mxguid);

CREATE UNIQUE INDEX t05a21_djbh ON t05a21 (djbh);

CREATE INDEX t05a21_djdate ON t05a21 (djdate, djbh, a1, jsrdm);

CREATE INDEX t05a21_gzguid ON t05a21 (gzguid);

CREATE INDEX t05a21_jsrdm ON t05a21 (jsrdm);

CREATE INDEX t05a21_ywdjbh ON t05a21 (ywdjbh);

CREATE INDEX t05a22_djbh ON t05a22 (djbh);

CREATE UNIQUE INDEX t05a23_lmguid ON t05a23 (lmguid);

CREATE INDEX t05a23_showindex ON t05a23 (showindex);

CREATE UNIQUE INDEX t05a24_djbh ON t05a24 (djbh);

CREATE INDEX t05a24_djdate ON t05a24 (djdate);

CREATE INDEX t05a24_gzmonth ON t05a24 (gzmonth);

CREATE INDEX t05a25_djbh ON t05a25 (djbh, zydm, lmguid);

CREATE INDEX t05a25_lmguid ON t05a25 (lmguid);

CREATE UNIQUE INDEX t05a25_mxguid ON t05a25 (mxguid);

CREATE UNIQUE INDEX t05a26_djbh ON t05a26 (djbh);

CREATE INDEX t05a26_djdate ON t05a26 (djdate);

CREATE INDEX t05a27_djbh ON t05a27 (djbh);

CREATE UNIQUE INDEX t05a27_mxguid ON t05a27 (mxguid);

CREATE INDEX t05a27_zydm ON t05a27 (zydm);

CREATE UNIQUE INDEX t05a28_djbh ON t05a28 (djbh);

CREATE INDEX t05a28_djdate ON t05a28 (djdate, djbh);

CREATE INDEX t05a28_zydm ON t05a28 (zydm);

CREATE UNIQUE INDEX t05a29_gzguid ON t05a29 (gzguid);

CREATE INDEX tax_deduction_units_day ON tax_deduction_units (day, kpdwdm);

CREATE INDEX tax_deduction_units_unit_day ON tax_deduction_units (kpdwdm, day);

CREATE INDEX tax_month_totals_kpdwdm ON tax_month_totals (kpdwdm, months);

CREATE INDEX tax_month_totals_months ON tax_month_totals (months);

CREATE INDEX uncosted_month_totals_entity ON uncosted_month_totals (totals, entity, months);

CREATE VIEW accrued_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, line) AS
SELECT h.djdate, h.djtypebh, h.djbh, h.kmdm, ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       ifnull(l.a4, 0), l.mxguid, l.id
FROM t05a13 l JOIN t05a12 h ON h.djbh = l.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE k.bh LIKE '3%' AND substr(k.bh, 1, 4) NOT IN ('3001', '3004');

CREATE VIEW acct_accrual_payable AS
SELECT r.kmdm AS rule_kmdm,
       ifnull((SELECT s.bh FROM t01a08 s WHERE s.glkm = r.kmdm AND substr(s.bh, 1, 4) = '2003' ORDER BY s.bh LIMIT 1),
              '2003') AS bh,
       ifnull((SELECT s.kmdm FROM t01a08 s WHERE s.glkm = r.kmdm AND substr(s.bh, 1, 4) = '2003' ORDER BY s.bh LIMIT 1),
              (SELECT kmdm FROM t01a08 WHERE bh = '2003')) AS kmdm
FROM t01a08 r
GROUP BY r.kmdm;

CREATE VIEW acct_pl_income AS
SELECT kmdm, bh FROM t01a08
WHERE substr(bh, 1, 1) = '4' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('4001', '4002');

CREATE VIEW acct_pl_voucher AS
SELECT kmdm, bh FROM t01a08
WHERE bh = '3002001'
   OR (substr(bh, 1, 4) = '3002' AND length(bh) >= 7
       AND substr(bh, 1, 7) NOT IN ('3002001', '3002002', '3002003', '3002004', '3002005'))
   OR (substr(bh, 1, 1) = '3' AND length(bh) >= 4
       AND substr(bh, 1, 4) NOT IN ('3001', '3002', '3003', '3004'));

CREATE VIEW BankStore_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1002%';

CREATE VIEW BoxAndlotNO AS
SELECT * FROM BoxLotOpenings
UNION ALL SELECT * FROM BoxLotPurchaseLines
UNION ALL SELECT * FROM BoxLotTransferLines
UNION ALL SELECT * FROM BoxLotSaleLines
UNION ALL SELECT * FROM BoxLotAdjustmentLines;

CREATE VIEW BoxLotAdjustmentLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate, ifnull(l.khdm, '') AS wldwdm, l.spdm,
       CASE WHEN h.djtypebh = '702' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END AS sl, h.ckdm AS ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a13 l JOIN t03a12 h ON h.djbh = l.djbh
WHERE +h.djtypebh IN ('701', '702', '703');

CREATE VIEW BoxLotOpenings AS
SELECT o.djbh AS djbh, '001' AS djtypebh, o.jldm AS mxguid, o.id AS mxid, '1900-01-01' AS djdate,
       '' AS wldwdm, o.spdm AS spdm, ifnull(o.a3, 0) AS sl, o.ckdm AS ckkhdm,
       CASE WHEN ifnull(o.jldm, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = o.jldm) END AS glxl
FROM t01a20 o;

CREATE VIEW BoxLotPurchaseLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate, ifnull(h.gysdm, '') AS wldwdm, l.spdm,
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END AS sl, h.ckdm AS ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t02a02 l JOIN t02a01 h ON h.djbh = l.djbh
WHERE +h.djtypebh IN ('101', '102', '103');

CREATE VIEW BoxLotSaleLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate, ifnull(h.khdm, '') AS wldwdm, l.spdm,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END AS sl, h.ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh
WHERE +h.djtypebh IN ('201', '202', '203');

CREATE VIEW BoxLotTransferLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate,
       CASE WHEN h.djtypebh = '602' THEN ifnull(h.inckkhdm, '') ELSE '' END AS wldwdm, l.spdm,
       0 - ifnull(l.a1, 0) AS sl, h.outckdm AS ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a11 l JOIN t03a10 h ON h.djbh = l.djbh;

CREATE VIEW CalculateCbJj AS
SELECT '1900-01-01' AS djdate, '001' AS djtypebh, o.spdm AS spdm, '0' AS flag, ifnull(o.a3, 0) AS sl,
       ifnull(o.a3, 0) AS cgsl, ifnull(o.a4, 0) AS dj
FROM t01a20 o
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm, '0',
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END,
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END,
       ifnull(l.a2, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103')
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm,
       CASE WHEN h.djtypebh = '203' THEN '0' ELSE '1' END,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END,
       0, 0
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
SELECT h.djdate, h.djtypebh, l.spdm,
       CASE WHEN h.djtypebh = '702' THEN '0' ELSE '1' END,
       CASE WHEN h.djtypebh = '702' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END,
       0, 0
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('701', '702', '703');

CREATE VIEW Cash_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1001%';

CREATE VIEW CGGL AS
SELECT * FROM PayableOpeningRows
UNION ALL
SELECT * FROM PurchaseDocumentRows;

CREATE VIEW commission_day_totals_due AS
SELECT day, count(*) AS n, total(je) AS je, 0.0 AS je_low
FROM (SELECT t05a21.djdate AS day,
             CASE WHEN ifnull(t05a21.a1, 0) < 0 THEN 0 - abs(ifnull(t05a21.a1, 0)) ELSE abs(ifnull(t05a21.a1, 0)) END AS je
      FROM t05a21
      WHERE t05a21.djdate IS NOT NULL
      UNION ALL
      SELECT t05a28.djdate AS day,
             ifnull(CASE WHEN t05a28.tzlx = '0' THEN t05a28.a1 ELSE 0 - t05a28.a1 END, 0.0) AS je
      FROM t05a28
      WHERE t05a28.djdate IS NOT NULL)
GROUP BY day;

CREATE VIEW commission_expense_rows (djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, line) AS
SELECT date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djtypebh, c.djbh,
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), ifnull(cl.khdm, ''), ifnull(cl.spdm, ''),
       ifnull(c.jsrdm, ''), ifnull(cl.a4, 0), cl.mxguid, cl.id
FROM t05a22 cl JOIN t05a21 c ON c.djbh = cl.djbh
CROSS JOIN (SELECT DISTINCT gzmonth FROM t05a24) m
  ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day');

CREATE VIEW CommissionAdjustmentRows AS
SELECT t.id * 2 + 1 AS id, t.djbh, t.djtypebh, t.djdate, t.zydm AS jsrdm,
       coalesce(nullif((SELECT z.bmdm FROM t01a06 z WHERE z.zydm = t.zydm), ''), '-1') AS bmdm,
       CASE WHEN t.tzlx = '0' THEN '0' ELSE '1' END AS lx, t.a1
FROM t05a28 t;

CREATE VIEW CommissionDocumentRows AS
SELECT d.id * 2 AS id, d.djbh, d.djtypebh, d.djdate, d.jsrdm,
       coalesce(nullif((SELECT z.bmdm FROM t01a06 z WHERE z.zydm = d.jsrdm), ''), '-1') AS bmdm,
       CASE WHEN ifnull(d.a1, 0) < 0 THEN '1' ELSE '0' END AS lx, abs(ifnull(d.a1, 0)) AS a1
FROM t05a21 d;

CREATE VIEW costed_sales_lines AS
SELECT h.djdate, h.djtypebh, ifnull(h.khdm, '') AS khdm, ifnull(l.spdm, '') AS spdm, ifnull(l.zydm, '') AS zydm,
       ifnull(l.a1, 0) * ifnull(c.cb, 0) AS je
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203');

CREATE VIEW CustomerFZ_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '2%' AND length(bh) >= 4 AND substr(bh, 1, 4) NOT IN ('2001', '2002', '2003', '2004');

CREATE VIEW CustomerZC_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '1%' AND length(bh) >= 4
  AND substr(bh, 1, 4) NOT IN ('1001', '1002', '1003', '1004', '1005', '1006');

CREATE VIEW Depot_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1003%';

CREATE VIEW EstimateExtract0511 AS
SELECT '1900-01-01' AS djdate, g.kmdm, ifnull(g.ytdx, '') AS ytdx, ifnull(g.jsrdm, '') AS jsrdm,
       ifnull(o.a1, 0) AS qcje, 0.0 AS ytje, 0.0 AS zfje, '' AS djbh, '' AS djtypebh, '期初' AS djname,
       g.gzguid, 'qc-' || o.id AS mxguid
FROM t05a16 o JOIN t05a10 g ON g.gzguid = o.gzguid
UNION ALL
SELECT h.djdate, h.kmdm, ifnull(h.ytdx, ''), ifnull(h.jsrdm, ''), ifnull(l.a4, 0), ifnull(l.a4, 0), 0.0,
       h.djbh, h.djtypebh, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), h.gzguid, l.mxguid
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
UNION ALL
SELECT h.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), -ifnull(l.a1, 0), 0.0, ifnull(l.a1, 0),
       h.djbh, h.djtypebh, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), g.gzguid, l.mxguid
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh JOIN t05a10 g ON g.gzguid = l.gzguid
UNION ALL
SELECT t.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), -ifnull(t.a1, 0), -ifnull(t.a1, 0), 0.0,
       ifnull(t.djbh, ''), t.djtypebh, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh), g.gzguid,
       'old-' || t.id
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.oldgzguid
UNION ALL
SELECT t.djdate, g.kmdm, ifnull(g.ytdx, ''), ifnull(g.jsrdm, ''), ifnull(t.a1, 0), ifnull(t.a1, 0), 0.0,
       ifnull(t.djbh, ''), t.djtypebh, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh), g.gzguid,
       'new-' || t.id
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.newgzguid;

CREATE VIEW expense_rows (rowid, djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid) AS
SELECT expense_entries.rowid, expense_entries.djdate, expense_documents.djtypebh, expense_documents.djbh,
       km.code, kh.code, sp.code, zy.code, expense_entries.je, expense_entries.mxguid
FROM expense_entries JOIN expense_documents ON expense_documents.id = expense_entries.doc
LEFT JOIN expense_codes km ON km.id = expense_entries.kmdm
LEFT JOIN expense_codes kh ON kh.id = expense_entries.khdm
LEFT JOIN expense_codes sp ON sp.id = expense_entries.spdm
LEFT JOIN expense_codes zy ON zy.id = expense_entries.zydm;

CREATE VIEW GDZC AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.dr AS addje, g.cr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '1006%';

CREATE VIEW Gdzc_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1006%';

CREATE VIEW GetFytj AS
SELECT djdate, djtypebh, djbh, kmdm, khdm, spdm, zydm, je, mxguid, bh
FROM pl_rows
WHERE bh LIKE '3%' AND substr(bh, 1, 4) NOT IN ('3001', '3004');

CREATE VIEW getXssK AS
SELECT r.djdate, r.djbh, r.khdm, ifnull(a.a2, 0) AS hkyh, ifnull(a.a3, 0) AS hkje, ifnull(a.a3, 0) AS hkzje,
       r.kmdm, r.a1 AS bz, coalesce(s.spdm, j.spdm, q.spdm, '') AS spdm,
       coalesce(s.zydm, j.zydm, q.zydm, '') AS zydm, a.mxguid
FROM t03a04 r CROSS JOIN t03a05 a ON a.djbh = r.djbh
LEFT JOIN t03a02 s ON s.mxguid = a.xsmxguid
LEFT JOIN t03a07 j ON j.mxguid = a.xsmxguid
LEFT JOIN t01a18 q ON q.jldm = a.xsmxguid;

CREATE VIEW gl_bs AS
SELECT * FROM gl_bs_legs
UNION ALL
-- profit: every income amount credits undistributed profit, every expense
-- amount debits it
SELECT p.djdate, p.djbh, p.djtypebh, p.mxguid, '5002', (SELECT kmdm FROM t01a08 WHERE bh = '5002'), 0.0,
       CASE WHEN substr(p.bh, 1, 1) = '3' THEN p.je ELSE 0.0 END,
       CASE WHEN substr(p.bh, 1, 1) = '4' THEN p.je ELSE 0.0 END
FROM pl_rows p
WHERE substr(p.bh, 1, 1) IN ('3', '4');

CREATE VIEW gl_bs_legs AS
-- openings: every account of classes 1, 2 and 5 but the class roots, its
-- opening a16 on a leaf, 0 on an account with sub-accounts (their sums are
-- kept there by the opening modules and would count twice)
SELECT '1900-01-01' AS djdate, '' AS djbh, '' AS djtypebh, k.kmdm AS mxguid, k.bh, k.kmdm,
       CASE WHEN k.isLeaf = 0 THEN ifnull(k.a16, 0) ELSE 0.0 END AS qc, 0.0 AS dr, 0.0 AS cr
FROM t01a08 k
WHERE k.level >= 1 AND substr(k.bh, 1, 1) IN ('1', '2', '5')
UNION ALL
-- sales raise receivables, returns lower them
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0,
       CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- receivable adjustments: a decrease when a1 is set, as the income reads it
SELECT a.djdate, a.djbh, a.djtypebh, a.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0,
       CASE WHEN a.a1 = 1 THEN 0.0 ELSE ifnull(a.a3, 0) END,
       CASE WHEN a.a1 = 1 THEN ifnull(a.a3, 0) ELSE 0.0 END
FROM t03a07 a
UNION ALL
-- receipts: the money received into the receipt's account
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, k.bh, r.kmdm, 0.0, ifnull(a.a3, 0), 0.0
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
LEFT JOIN t01a08 k ON k.kmdm = r.kmdm
UNION ALL
-- receipts: the receivable settled, money and discount
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, '1004', (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0, 0.0,
       ifnull(a.a3, 0) + ifnull(a.a2, 0)
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
UNION ALL
-- refunds paid on sales returns: the customer is owed less, the money goes
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, '1004',
       (SELECT kmdm FROM t01a08 WHERE bh = '1004'), 0.0, h.a6, 0.0
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, k.bh, h.kmdm, 0.0, 0.0, h.a6
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
-- stock: cost of sales leaves it (returns bring it back) at the month's
-- unit cost, as the cost of sales counts it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) * ifnull(c.cb, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh <> '203' THEN ifnull(l.a1, 0) * ifnull(c.cb, 0) ELSE 0.0 END
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- stock: purchases and goods rebates come in, returns to suppliers go out,
-- at their line prices
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh <> '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103')
UNION ALL
-- stock: losses (701) and gifts (703) go out, every other kind comes in,
-- at the valuation price, as the gain-and-loss and gift expenses count it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '1003', (SELECT kmdm FROM t01a08 WHERE bh = '1003'), 0.0,
       CASE WHEN h.djtypebh IN ('701', '703') THEN 0.0 ELSE ifnull(l.a1, 0) * ifnull(l.a2, 0) END,
       CASE WHEN h.djtypebh IN ('701', '703') THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
UNION ALL
-- payables: purchases owed, returns owed back
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh = '102' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '101' THEN ifnull(l.a1, 0) * ifnull(l.a2, 0) ELSE 0.0 END
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102')
UNION ALL
-- payables: a purchase's discount lowers them, a goods rebate's invoicing
-- fee is owed
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh = '101' THEN ifnull(h.a11, 0) ELSE 0.0 END,
       CASE WHEN h.djtypebh = '103' THEN ifnull(h.a5, 0) ELSE 0.0 END
FROM t02a01 h
WHERE (h.djtypebh = '101' AND ifnull(h.a11, 0) <> 0) OR (h.djtypebh = '103' AND ifnull(h.a5, 0) <> 0)
UNION ALL
-- payables: a cash rebate is credited by the supplier, once per line row
-- as its income counts it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       ifnull(h.a4, 0), 0.0
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002002' ELSE '4002004' END
WHERE h.djtypebh = '104'
UNION ALL
-- paid with the document on its payment date: a purchase or a rebate's fee
-- paid lowers payables, a return's refund or a rebate's cash received
-- raises them again
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, '2001',
       (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       CASE WHEN h.djtypebh IN ('101', '103') THEN h.a5 ELSE 0.0 END,
       CASE WHEN h.djtypebh IN ('102', '104') THEN h.a5 ELSE 0.0 END
FROM t02a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE +h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
UNION ALL
SELECT coalesce(nullif(h.sfkdate, ''), h.djdate), h.djbh, h.djtypebh, h.djbh, k.bh, h.kmdm, 0.0,
       CASE WHEN h.djtypebh IN ('102', '104') THEN h.a5 ELSE 0.0 END,
       CASE WHEN h.djtypebh IN ('101', '103') THEN h.a5 ELSE 0.0 END
FROM t02a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE +h.djtypebh IN ('101', '102', '103', '104') AND ifnull(h.a5, 0) <> 0
UNION ALL
-- supplier payments: payables fall by the amount paid and the discount,
-- the money account by the amount paid
SELECT p.fkdate, p.djbh, '0', p.mxguid, '2001', (SELECT kmdm FROM t01a08 WHERE bh = '2001'), 0.0,
       ifnull(p.a2, 0) + ifnull(p.a1, 0), 0.0
FROM t02a03 p
UNION ALL
SELECT p.fkdate, p.djbh, '0', p.mxguid, k.bh, p.kmdm, 0.0, 0.0, ifnull(p.a2, 0)
FROM t02a03 p LEFT JOIN t01a08 k ON k.kmdm = p.kmdm
UNION ALL
-- taxes payable: every tax amount of the statement, a positive one owed,
-- a negative one (input tax) deducted
SELECT t.djdate, t.djbh, t.djtypebh, t.mxguid, '2002', (SELECT kmdm FROM t01a08 WHERE bh = '2002'), 0.0,
       CASE WHEN t.je < 0 THEN -t.je ELSE 0.0 END, CASE WHEN t.je < 0 THEN 0.0 ELSE t.je END
FROM pl_rows t
WHERE t.bh = '3004'
UNION ALL
-- tax payments
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, '2002', (SELECT kmdm FROM t01a08 WHERE bh = '2002'), 0.0,
       ifnull(t.a1, 0), 0.0
FROM t04a15 t
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, k.bh, t.kmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t04a15 t LEFT JOIN t01a08 k ON k.kmdm = t.kmdm
UNION ALL
-- accruals owed on the payable sub-account of the accrual's account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, p.bh, p.kmdm, 0.0, 0.0, ifnull(l.a4, 0)
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
JOIN acct_accrual_payable p ON p.rule_kmdm = h.kmdm
WHERE substr(k.bh, 1, 1) = '3'
UNION ALL
-- accrual payments: the rule's payable falls, the money account pays
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, p.bh, p.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh
JOIN t05a10 g ON g.gzguid = l.gzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a14 h JOIN t05a15 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- accrual transfers: from the old rule's payable to the new rule's
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-old', p.bh, p.kmdm, 0.0, ifnull(t.a1, 0), 0.0
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.oldgzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-new', p.bh, p.kmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t05a17 t JOIN t05a10 g ON g.gzguid = t.newgzguid
JOIN acct_accrual_payable p ON p.rule_kmdm = g.kmdm
UNION ALL
-- wages payable: every wage amount of the statement (salaries,
-- commissions of salary months, adjustments), a negative one lowering it
SELECT w.djdate, w.djbh, w.djtypebh, w.mxguid, '2004', (SELECT kmdm FROM t01a08 WHERE bh = '2004'), 0.0,
       CASE WHEN w.je < 0 THEN -w.je ELSE 0.0 END, CASE WHEN w.je < 0 THEN 0.0 ELSE w.je END
FROM pl_rows w
WHERE w.bh = '3002005'
UNION ALL
-- salary payments
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '2004', (SELECT kmdm FROM t01a08 WHERE bh = '2004'), 0.0,
       ifnull(l.a1, 0), 0.0
FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a26 h JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- expense vouchers: the paying account gives every line; a line on a
-- balance account is a debit there
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, 0.0, ifnull(l.a1, 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = l.kmdm
WHERE substr(k.bh, 1, 1) IN ('1', '2', '5')
UNION ALL
-- other income: received into the document's account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm, 0.0, ifnull(l.a1, 0), 0.0
FROM t05a06 h JOIN t05a07 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- fund transfers
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-in', k.bh, t.inkmdm, 0.0, ifnull(t.a1, 0), 0.0
FROM t05a05 t LEFT JOIN t01a08 k ON k.kmdm = t.inkmdm
UNION ALL
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh || '-out', k.bh, t.outkmdm, 0.0, 0.0, ifnull(t.a1, 0)
FROM t05a05 t LEFT JOIN t01a08 k ON k.kmdm = t.outkmdm
UNION ALL
-- accounting vouchers: each line's debit and credit on its own account
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, 0.0, ifnull(l.a1, 0), ifnull(l.a2, 0)
FROM t05a08 h JOIN t05a09 l ON l.djbh = h.djbh
LEFT JOIN t01a08 k ON k.kmdm = l.kmdm;

CREATE VIEW gzgc AS
SELECT b.zydm, b.djbh, h.djdate, h.djtypebh, h.czydm, b.lmguid,
       b.a1 AS wfhje,
       CASE WHEN i.lb = '0' THEN b.a1 ELSE 0 - b.a1 END AS gzje,
       h.gzmonth, NULL AS strmonth, h.a1 AS bz
FROM t05a25 b
JOIN t05a24 h ON h.djbh = b.djbh
JOIN t05a23 i ON i.lmguid = b.lmguid
UNION ALL
SELECT c.jsrdm, c.djbh, c.djdate, c.djtypebh, NULL, 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215',
       c.a1, c.a1, NULL, strftime('%Y%m', c.djdate), NULL
FROM t05a21 c
UNION ALL
SELECT t.zydm, t.djbh, t.djdate, t.djtypebh, t.czydm, 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215',
       CASE WHEN t.tzlx = '0' THEN t.a1 ELSE 0 - t.a1 END,
       CASE WHEN t.tzlx = '0' THEN t.a1 ELSE 0 - t.a1 END,
       NULL, strftime('%Y%m', t.djdate), t.a2
FROM t05a28 t;

CREATE VIEW HKGL AS
SELECT a.id, a.djbh, a.djdate, a.khdm, a.kmdm, nullif(a.a2, '') AS a2,
       a.yh, a.je, a.zydm, a.czydm
FROM t03a04 a;

CREATE VIEW HKGLSP AS
SELECT DISTINCT djbh, spdm FROM ReceiptLineProducts;

CREATE VIEW IncreaseCurrency AS
SELECT g.djdate, g.kmdm, g.djbh, g.djtypebh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS djname,
       CASE WHEN g.djtypebh = '' THEN g.qc ELSE g.dr - g.cr END AS je, g.mxguid, g.bh
FROM gl_bs_legs g
WHERE (g.bh LIKE '1001%' OR g.bh LIKE '1002%' OR g.bh LIKE '1005%')
  AND ((g.djtypebh = '' AND g.qc > 0) OR (g.djtypebh <> '' AND g.dr - g.cr > 0));

CREATE VIEW IODepotDetails AS
SELECT '1900-01-01' AS djdate, o.djbh AS djbh, '001' AS djtypebh, o.jldm AS mxguid, o.id AS mxid,
       '' AS wldwdm, o.ckdm AS ckkhdm, o.spdm AS spdm, ifnull(o.a3, 0) AS sl, o.a4 AS dj, 0 AS ykyr
FROM t01a20 o
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, l.id, ifnull(h.gysdm, ''), h.ckdm, l.spdm,
       CASE WHEN h.djtypebh = '102' THEN 0 - ifnull(l.a1, 0) ELSE ifnull(l.a1, 0) END, l.a2, 0
FROM t02a02 l JOIN t02a01 h ON h.djbh = l.djbh
WHERE h.djtypebh IN ('101', '102', '103')
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, l.id,
       CASE WHEN h.djtypebh = '602' THEN ifnull(h.inckkhdm, '') ELSE '' END, h.outckdm, l.spdm,
       0 - ifnull(l.a1, 0),
       (SELECT c.cb FROM t01a29 c WHERE c.spdm = l.spdm AND c.months <= strftime('%Y%m', h.djdate)
        ORDER BY c.months DESC LIMIT 1),
       0
FROM t03a11 l JOIN t03a10 h ON h.djbh = l.djbh
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, l.id,
       CASE WHEN h.djtypebh = '602' THEN ifnull(h.inckkhdm, '') ELSE '' END, h.inckkhdm, l.spdm,
       ifnull(l.a1, 0),
       (SELECT c.cb FROM t01a29 c WHERE c.spdm = l.spdm AND c.months <= strftime('%Y%m', h.djdate)
        ORDER BY c.months DESC LIMIT 1),
       1
FROM t03a11 l JOIN t03a10 h ON h.djbh = l.djbh
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, l.id, ifnull(h.khdm, ''), h.ckkhdm, l.spdm,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END, l.a2, 0
FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, l.id, ifnull(l.khdm, ''), h.ckdm, l.spdm,
       CASE WHEN h.djtypebh = '702' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END, l.a2, 0
FROM t03a13 l JOIN t03a12 h ON h.djbh = l.djbh
WHERE h.djtypebh IN ('701', '702', '703');

CREATE VIEW KMCXZDY AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje,
       CASE WHEN substr(g.bh, 1, 1) = '1' THEN g.dr ELSE g.cr END AS addje,
       CASE WHEN substr(g.bh, 1, 1) = '1' THEN g.cr ELSE g.dr END AS jianshaoje
FROM gl_bs g
WHERE substr(g.bh, 1, 1) IN ('1', '2', '5');

CREATE VIEW loss_head_sums_due AS
SELECT t03a12.id AS id,
       t03a12.djbh AS djbh,
       (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = t03a12.djbh) AS sl,
       (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = t03a12.djbh) AS je
FROM t03a12;

CREATE VIEW MayCurrency AS
SELECT o.gzguid, '1900-01-01' AS djdate, o.a1 AS je, '' AS djbh, '' AS djtypebh
FROM t05a16 o
UNION ALL
SELECT t.oldgzguid, t.djdate, 0 - t.a1, t.djbh, '1003'
FROM t05a17 t
UNION ALL
SELECT t.newgzguid, t.djdate, t.a1, t.djbh, '1003'
FROM t05a17 t
UNION ALL
SELECT l.gzguid, h.djdate, 0 - l.a1, h.djbh, '1002'
FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh
UNION ALL
SELECT d.gzguid, d.djdate, d.a1 AS je, d.djbh, d.djtypebh
FROM t05a12 d;

CREATE VIEW PayableOpeningRows AS
SELECT 0 - e.id AS id, e.djbh, '003' AS djtypebh, e.djdate, e.gysdm, e.spdm, e.a1, e.a2, e.a4,
       CASE WHEN e.a8 > 0 THEN 1 ELSE 0 END AS a7, e.a8, NULL AS a9,
       e.paid AS yifukuan, e.discount AS youhui, e.a4 - e.paid - e.discount AS nopay
FROM (SELECT o.id, o.djbh, o.a6 AS djdate, o.gysdm, o.spdm, o.spdm || '\' AS a1, o.a5 AS a2,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) AS a4,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) - ifnull(o.a8, 0) * ifnull(o.a9, 0) AS a8,
             ifnull(s.paid, 0.0) AS paid, ifnull(s.discount, 0.0) AS discount
      FROM t01a19 o LEFT JOIN purchase_payment_sums s ON s.djbh = o.djbh) e;

CREATE VIEW pl_rows AS
SELECT * FROM pl_rows_fixed
UNION ALL
SELECT * FROM pl_rows_rebates
UNION ALL
SELECT * FROM pl_rows_income
UNION ALL
SELECT * FROM pl_rows_vouchers;

CREATE VIEW pl_rows_fixed (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- sales income: terminal and distribution sales, returns negative
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '4001' AS bh,
       (SELECT kmdm FROM t01a08 WHERE bh = '4001') AS kmdm,
       ifnull(h.khdm, '') AS khdm, ifnull(l.spdm, '') AS spdm, ifnull(l.zydm, '') AS zydm,
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a1, 0) * ifnull(l.a2, 0) AS je
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- receivable adjustments: a decrease when a1 is set
SELECT a.djdate, a.djbh, a.djtypebh, a.mxguid, '4001', (SELECT kmdm FROM t01a08 WHERE bh = '4001'),
       ifnull(a.khdm, ''), ifnull(a.spdm, ''), ifnull(a.zydm, ''),
       CASE WHEN a.a1 = 1 THEN -ifnull(a.a3, 0) ELSE ifnull(a.a3, 0) END
FROM t03a07 a
UNION ALL
-- cost of sales: net quantity sold times the month's unit cost; no cost
-- row, no row
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3001', (SELECT kmdm FROM t01a08 WHERE bh = '3001'),
       ifnull(h.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a1, 0) * ifnull(c.cb, 0)
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
JOIN t01a29 c ON c.spdm = l.spdm AND c.months = substr(h.djdate, 1, 4) || substr(h.djdate, 6, 2)
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
-- invoicing fee of goods rebates
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '3002001', (SELECT kmdm FROM t01a08 WHERE bh = '3002001'),
       '', ifnull(h.spdm, ''), ifnull(h.zydm, ''), ifnull(h.a5, 0)
FROM t02a01 h
WHERE h.djtypebh = '103' AND ifnull(h.a5, 0) <> 0
UNION ALL
-- discounts: a purchase's discount lowers the expense
SELECT h.djdate, h.djbh, h.djtypebh, h.djbh, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       '', ifnull(h.spdm, ''), ifnull(h.zydm, ''), -ifnull(h.a11, 0)
FROM t02a01 h
WHERE h.djtypebh = '101' AND ifnull(h.a11, 0) <> 0
UNION ALL
-- discounts: a supplier payment's discount lowers it, dated by the payment
SELECT p.fkdate, p.djbh, '0', p.mxguid, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       '', ifnull(g.spdm, ''), ifnull(p.zydm, ''), -ifnull(p.a1, 0)
FROM t02a03 p LEFT JOIN t02a01 g ON g.djbh = p.djbh
WHERE ifnull(p.a1, 0) <> 0
UNION ALL
-- discounts: a receipt's discount raises it, under the settled item's
-- product and salesman
SELECT r.djdate, r.djbh, r.djtypebh, a.mxguid, '3002002', (SELECT kmdm FROM t01a08 WHERE bh = '3002002'),
       ifnull(r.khdm, ''),
       ifnull((SELECT spdm FROM t03a02 WHERE mxguid = a.xsmxguid),
              ifnull((SELECT spdm FROM t03a07 WHERE mxguid = a.xsmxguid),
                     ifnull((SELECT spdm FROM t01a18 WHERE jldm = a.xsmxguid), ''))),
       ifnull((SELECT zydm FROM t03a02 WHERE mxguid = a.xsmxguid),
              ifnull((SELECT zydm FROM t03a07 WHERE mxguid = a.xsmxguid),
                     ifnull((SELECT zydm FROM t01a18 WHERE jldm = a.xsmxguid), ''))),
       a.a2
FROM t03a04 r JOIN t03a05 a ON a.djbh = r.djbh
WHERE a.a2 IS NOT NULL
UNION ALL
-- stock loss (701) and overflow: a loss is an expense, an overflow lowers it
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3002003', (SELECT kmdm FROM t01a08 WHERE bh = '3002003'),
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '701' THEN 1.0 ELSE -1.0 END) * ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh <> '703'
UNION ALL
-- gifts
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3002004', (SELECT kmdm FROM t01a08 WHERE bh = '3002004'),
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t03a12 h JOIN t03a13 l ON l.djbh = h.djbh
WHERE h.djtypebh = '703'
UNION ALL
-- wages: salary lines dated on the last day of their month, deductions
-- negative, the preset item left out; the tables are read before their
-- lines (CROSS JOIN) so that a reader's date bound, which no index serves
-- here, skips the lines of the tables outside it
SELECT date(h.gzmonth || '-01', '+1 month', '-1 day'), h.djbh, h.djtypebh, w.mxguid, '3002005',
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'), '', '', ifnull(w.zydm, ''),
       CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END
FROM t05a24 h CROSS JOIN t05a25 w ON w.djbh = h.djbh
LEFT JOIN t05a23 i ON i.lmguid = w.lmguid
WHERE ifnull(w.lmguid, '') <> 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'
UNION ALL
-- wages: commissions of the months that have a salary table, dated on the
-- month's last day, under the handler who earns them
SELECT date(m.gzmonth || '-01', '+1 month', '-1 day'), c.djbh, c.djtypebh, cl.mxguid, '3002005',
       (SELECT kmdm FROM t01a08 WHERE bh = '3002005'),
       ifnull(cl.khdm, ''), ifnull(cl.spdm, ''), ifnull(c.jsrdm, ''), ifnull(cl.a4, 0)
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
JOIN t05a22 cl ON cl.djbh = c.djbh
UNION ALL
-- wages: commission adjustments, a decrease when tzlx is '1'
SELECT t.djdate, t.djbh, t.djtypebh, t.djbh, '3002005', (SELECT kmdm FROM t01a08 WHERE bh = '3002005'),
       '', '', ifnull(t.zydm, ''), CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END
FROM t05a28 t
UNION ALL
-- accrued expenses under the accrual's account (a child of 3003)
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, h.kmdm,
       ifnull(l.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a4, 0)
FROM t05a12 h JOIN t05a13 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.kmdm = h.kmdm
UNION ALL
-- output tax of invoiced sales, returns negative
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       ifnull(h.khdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       (CASE h.djtypebh WHEN '203' THEN -1.0 ELSE 1.0 END) * ifnull(l.a4, 0) * ifnull(l.a5, 0) * ifnull(l.a6, 0)
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203') AND h.a4 = 1
UNION ALL
-- input tax of invoiced purchase lines: a return (102) raises the tax
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       (CASE h.djtypebh WHEN '102' THEN 1.0 ELSE -1.0 END) * ifnull(l.a4, 0) * ifnull(l.a5, 0) * ifnull(l.a8, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('101', '102', '103') AND l.a3 = 1
UNION ALL
-- input invoices taken for deduction, at the invoicing unit's rate
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, '3004', (SELECT kmdm FROM t01a08 WHERE bh = '3004'),
       '', ifnull(l.spdm, ''), ifnull(h.zydm, ''), -ifnull(l.a1, 0) * ifnull(l.a2, 0) * ifnull(u.a10, 0)
FROM t04a01 h JOIN t04a02 l ON l.djbh = h.djbh
LEFT JOIN t01a07 u ON u.kpdwdm = h.kpdwdm
WHERE h.sfzjgp = 1;

CREATE VIEW pl_rows_income (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- other income on the counted income accounts; the partner as customer
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm,
       ifnull(l.dwdm, ''), ifnull(l.spdm, ''), ifnull(l.zydm, ''), ifnull(l.a1, 0)
FROM t05a06 h JOIN t05a07 l ON l.djbh = h.djbh
JOIN acct_pl_income k ON k.kmdm = l.kmdm;

CREATE VIEW pl_rows_rebates (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- goods rebates at quantity times price; rebates carry no customer
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, k.kmdm, '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       ifnull(l.a1, 0) * ifnull(l.a2, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002001' ELSE '4002003' END
WHERE h.djtypebh = '103'
UNION ALL
-- cash rebates at the document's amount, once per line row
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, k.kmdm, '', ifnull(l.spdm, ''), ifnull(h.zydm, ''),
       ifnull(h.a4, 0)
FROM t02a01 h JOIN t02a02 l ON l.djbh = h.djbh
JOIN t01a08 k ON k.bh = CASE WHEN l.a7 = '任务达成' THEN '4002002' ELSE '4002004' END
WHERE h.djtypebh = '104';

CREATE VIEW pl_rows_vouchers (djdate, djbh, djtypebh, mxguid, bh, kmdm, khdm, spdm, zydm, je) AS
-- expense vouchers: the allocated parts, under the line's account and
-- salesman
SELECT h.djdate, h.djbh, h.djtypebh, s.mxguid, k.bh, l.kmdm,
       ifnull(s.khdm, ''), ifnull(s.spdm, ''), ifnull(l.zydm, ''), ifnull(s.a1, 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN t05a03 s ON s.zbmxguid = l.mxguid AND s.djbh = l.djbh
JOIN acct_pl_voucher k ON k.kmdm = l.kmdm
UNION ALL
-- expense vouchers: what the allocations leave of a line (the whole line
-- when it has none), without customer or product; nothing when 0 is left
SELECT h.djdate, h.djbh, h.djtypebh, l.mxguid, k.bh, l.kmdm, '', '', ifnull(l.zydm, ''),
       ifnull(l.a1, 0) - ifnull((SELECT total(s.a1) FROM t05a03 s
                                 WHERE s.zbmxguid = l.mxguid AND s.djbh = l.djbh), 0)
FROM t05a01 h JOIN t05a02 l ON l.djbh = h.djbh
JOIN acct_pl_voucher k ON k.kmdm = l.kmdm
WHERE ifnull(l.a1, 0) <> (SELECT total(s.a1) FROM t05a03 s WHERE s.zbmxguid = l.mxguid AND s.djbh = l.djbh);

CREATE VIEW Profit_BusinessCost_Out_ByKh AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%' AND khdm <> '';

CREATE VIEW Profit_BusinessCost_Out_BySp AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%' AND spdm <> '';

CREATE VIEW Profit_BusinessCost_Out_ByZy AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_vouchers)
WHERE bh LIKE '3002%';

CREATE VIEW Profit_Other_In AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_income)
WHERE bh LIKE '4003%';

CREATE VIEW Profit_PurchaseCost_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '3001';

CREATE VIEW Profit_Rebate_In AS
SELECT djdate, khdm, spdm, zydm, je FROM
(SELECT * FROM pl_rows_fixed UNION ALL SELECT * FROM pl_rows_rebates)
WHERE bh LIKE '4002%';

CREATE VIEW Profit_Sales_In AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '4001';

CREATE VIEW Profit_Sales_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh = '3004' AND djtypebh IN ('201', '203');

CREATE VIEW Profit_Ytfy_Out AS
SELECT djdate, khdm, spdm, zydm, je FROM pl_rows_fixed WHERE bh LIKE '3003%';

CREATE VIEW ProfitLossIncome0513 AS
SELECT CAST(substr(djdate, 1, 4) || substr(djdate, 6, 2) AS INTEGER) AS months, kmdm, je, djdate
FROM pl_rows WHERE bh LIKE '4%';

CREATE VIEW ProfitLossOutgo0513 AS
SELECT CAST(substr(djdate, 1, 4) || substr(djdate, 6, 2) AS INTEGER) AS months, kmdm, je, djdate
FROM pl_rows WHERE bh LIKE '3%';

CREATE VIEW purchase_head_amounts_due AS
SELECT t02a01.id AS id,
       t02a01.djbh AS djbh,
       ifnull(s.paid, 0.0) + CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a5, 0) ELSE 0 END AS paid_sum,
       ifnull(s.discount, 0.0) + CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a11, 0) ELSE 0 END AS discount_sum,
       ifnull(t02a01.a4, 0) - ifnull(s.paid, 0.0) - CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a5, 0) ELSE 0 END - ifnull(s.discount, 0.0) - CASE WHEN ifnull(t02a01.kmdm, '') <> '' THEN ifnull(t02a01.a11, 0) ELSE 0 END AS unpaid
FROM t02a01 LEFT JOIN purchase_payment_sums s ON s.djbh = t02a01.djbh;

CREATE VIEW purchase_payment_sums_due AS
SELECT t02a03.djbh AS djbh,
       total(t02a03.a2) AS paid,
       total(t02a03.a1) AS discount
FROM t02a03
WHERE t02a03.djbh IS NOT NULL
GROUP BY t02a03.djbh;

CREATE VIEW PurchaseDocumentRows AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.gysdm, h.spdm, h.a1, h.a2, h.a4, h.a7, h.a8, h.a9,
       x.paid_sum AS yifukuan, x.discount_sum AS youhui, x.unpaid AS nopay
FROM t02a01 h LEFT JOIN purchase_head_amounts x ON x.id = h.id
WHERE h.djtypebh IN ('101', '102');

CREATE VIEW pure_sales_rows AS
SELECT 'xs' AS src, h.djtypebh, h.djbh, l.mxguid, h.djdate, strftime('%Y%m', h.djdate) AS month,
       h.khdm, l.spdm, l.zydm, l.a1, l.a2, h.a7 AS bz
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '203')
UNION ALL
SELECT 'lx' AS src, h.djtypebh, h.djbh, l.mxguid, l.psdate AS djdate, strftime('%Y%m', h.djdate) AS month,
       l.khdm, h.spdm, l.zydm, l.a1, l.a2, h.a1 AS bz
FROM t03a08 h JOIN t03a09 l ON l.djbh = h.djbh
WHERE l.lx = '0';

CREATE VIEW receipt_item_lines AS
SELECT l.djbh FROM t03a05 l
WHERE EXISTS (SELECT 1 FROM t03a02 s WHERE s.mxguid = l.xsmxguid AND s.djbh = l.xsdjbh)
   OR EXISTS (SELECT 1 FROM t03a07 j WHERE j.mxguid = l.xsmxguid AND j.djbh = l.xsdjbh)
   OR EXISTS (SELECT 1 FROM t01a18 q WHERE q.jldm = l.xsmxguid AND q.djbh = l.xsdjbh);

CREATE VIEW ReceiptInvoice0414 AS
SELECT * FROM TaxOutputRows
UNION ALL
SELECT * FROM TaxDatedDeductionRows
UNION ALL
SELECT * FROM TaxUndatedDeductionRows
UNION ALL
SELECT * FROM TaxPaymentRows;

CREATE VIEW ReceiptLineProducts AS
SELECT l.djbh, l.mxguid,
       CASE WHEN s.id IS NOT NULL THEN ifnull(s.spdm, '')
            WHEN j.id IS NOT NULL THEN ifnull(j.spdm, '')
            ELSE ifnull(q.spdm, '') END AS spdm
FROM t03a05 l
LEFT JOIN t03a02 s ON s.mxguid = l.xsmxguid AND s.djbh = l.xsdjbh
LEFT JOIN t03a07 j ON j.mxguid = l.xsmxguid AND j.djbh = l.xsdjbh
LEFT JOIN t01a18 q ON q.jldm = l.xsmxguid AND q.djbh = l.xsdjbh
WHERE s.id IS NOT NULL OR j.id IS NOT NULL OR q.id IS NOT NULL;

CREATE VIEW receivable_item_sums_due AS
SELECT ifnull(t03a02.djbh, '') AS djbh,
       0 AS source,
       t03a02.id AS id,
       t03a02.djbh AS itemdjbh,
       t03a02.mxguid AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a02.djbh AND a.xsmxguid = t03a02.mxguid ORDER BY a.a2, a.a3)) AS received
FROM t03a02
UNION ALL
SELECT ifnull(t03a07.djbh, '') AS djbh,
       1 AS source,
       t03a07.id AS id,
       t03a07.djbh AS itemdjbh,
       t03a07.mxguid AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a07.djbh AND a.xsmxguid = t03a07.mxguid ORDER BY a.a2, a.a3)) AS received
FROM t03a07
UNION ALL
SELECT ifnull(t01a18.djbh, '') AS djbh,
       2 AS source,
       t01a18.id AS id,
       t01a18.djbh AS itemdjbh,
       t01a18.jldm AS itemkey,
       (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = t01a18.djbh AND a.xsmxguid = t01a18.jldm ORDER BY a.a2, a.a3)) AS received
FROM t01a18;

CREATE VIEW recv_item AS
SELECT mxguid, spdm, zydm FROM t03a02
UNION ALL
SELECT mxguid, spdm, zydm FROM t03a07
UNION ALL
SELECT jldm AS mxguid, spdm, zydm FROM t01a18;

CREATE VIEW ReduceCurrency AS
SELECT g.djdate, g.kmdm, g.djbh, g.djtypebh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS djname,
       CASE WHEN g.djtypebh = '' THEN -g.qc ELSE g.cr - g.dr END AS je, g.mxguid, g.bh
FROM gl_bs_legs g
WHERE (g.bh LIKE '1001%' OR g.bh LIKE '1002%' OR g.bh LIKE '1005%')
  AND ((g.djtypebh = '' AND g.qc < 0) OR (g.djtypebh <> '' AND g.cr - g.dr > 0));

CREATE VIEW sales_head_sums_due AS
SELECT t03a01.id AS id,
       t03a01.djbh AS djbh,
       (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = t03a01.djbh ORDER BY a.xsmxguid, a.a2, a.a3)) AS received,
       (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = t03a01.djbh ORDER BY a.xsmxguid, a.a2, a.a3)) AS discount,
       EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = t03a01.djbh) AS lined
FROM t03a01;

CREATE VIEW ShouldCollection AS
SELECT '002' AS djtypebh, '1899-12-30' AS djdate, ifnull(o.khdm, '') AS khdm, ifnull(o.djbh, '') AS djbh,
       ifnull(o.spdm, '') AS spdm, ifnull(o.zydm, '') AS zydm,
       ifnull(o.a4, 0) * ifnull(o.a5, 0) AS qcys, 0.0 AS xsje, 0.0 AS hkyh, 0.0 AS hkje, 0.0 AS yszj, 0.0 AS ysjs
FROM t01a18 o
UNION ALL
SELECT h.djtypebh, h.djdate, ifnull(h.khdm, ''), h.djbh, ifnull(l.spdm, ''), ifnull(l.zydm, ''),
       0.0, ifnull(l.a1, 0) * ifnull(l.a2, 0), 0.0, 0.0, 0.0, 0.0
FROM t03a01 h JOIN t03a02 l ON l.djbh = h.djbh
WHERE h.djtypebh IN ('201', '202', '203')
UNION ALL
SELECT '501', h.djdate, ifnull(h.khdm, ''), h.djbh,
       coalesce(s.spdm, (SELECT spdm FROM t03a07 WHERE mxguid = r.xsmxguid),
                (SELECT spdm FROM t01a18 WHERE jldm = r.xsmxguid), ''),
       coalesce(s.zydm, (SELECT zydm FROM t03a07 WHERE mxguid = r.xsmxguid),
                (SELECT zydm FROM t01a18 WHERE jldm = r.xsmxguid), ''),
       0.0, 0.0, ifnull(r.a2, 0), ifnull(r.a3, 0), 0.0, 0.0
FROM t03a04 h JOIN t03a05 r ON r.djbh = h.djbh
     LEFT JOIN t03a02 s ON s.mxguid = r.xsmxguid
UNION ALL
SELECT '501', coalesce(nullif(h.sfkdate, ''), h.djdate), ifnull(h.khdm, ''), h.djbh, ifnull(h.spdm, ''),
       ifnull(h.zydm, ''), 0.0, 0.0, 0.0, 0.0 - h.a6, 0.0, 0.0
FROM t03a01 h JOIN t01a08 k ON k.kmdm = h.kmdm
WHERE h.djtypebh = '203' AND ifnull(h.a6, 0) <> 0
UNION ALL
SELECT a.djtypebh, a.djdate, ifnull(a.khdm, ''), a.djbh, ifnull(a.spdm, ''), ifnull(a.zydm, ''),
       0.0, 0.0, 0.0, 0.0,
       CASE WHEN a.djtypebh = '301' THEN ifnull(a.a3, 0) ELSE 0.0 END,
       CASE WHEN a.djtypebh = '302' THEN ifnull(a.a3, 0) ELSE 0.0 END
FROM t03a07 a
WHERE a.djtypebh IN ('301', '302');

CREATE VIEW SSZB AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.cr AS addje, g.dr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '5001%';

CREATE VIEW Sszb_Zcfz AS
SELECT djdate, kmdm, qc + cr - dr AS je, djbh, djtypebh, mxguid FROM gl_bs
WHERE bh LIKE '5%' AND length(bh) >= 4 AND substr(bh, 1, 4) <> '5002';

CREATE VIEW SYGL AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.ckdm, h.zydm, h.czydm, h.a1, h.a2, h.a3, h.a4, s.sl, s.je
FROM t03a12 h LEFT JOIN loss_head_sums s ON s.id = h.id;

CREATE VIEW t03a04_sums_due AS
SELECT t03a04.id AS id,
       t03a04.djbh AS djbh,
       (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh) AS yh,
       (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh) AS je,
       (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh) AS items
FROM t03a04;

CREATE VIEW t05a01_sums_due AS
SELECT t05a01.id AS id,
       t05a01.djbh AS djbh,
       (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh) AS je
FROM t05a01;

CREATE VIEW tax_deduction_units_due AS
SELECT t04a03.id AS id,
       (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = t04a03.djbh) AS kpdwdm,
       substr(t04a03.dkdate, 1, 10) AS day,
       t04a03.djbh AS djbh
FROM t04a03
WHERE t04a03.dkdate <> '';

CREATE VIEW TaxDatedDeductionRows AS
SELECT k.day AS djdate, i.djtypebh, '进项抵扣' AS djname, i.fpbh, ifnull(i.a1, 0) AS fpje,
       0.0 AS xxsj, ifnull(d.a2, 0) AS dkje, 0.0 AS tzsj, 0.0 AS yjsj, 0.0 - ifnull(d.a2, 0) AS qcsj, i.a2 AS bz,
       i.djbh, k.kpdwdm
FROM tax_deduction_units k
JOIN t04a03 d ON d.id = k.id
JOIN t04a01 i ON i.djbh = d.djbh AND i.djtypebh = '801';

CREATE VIEW TaxOutputRows AS
SELECT o.djdate, o.djtypebh, '销项发票' AS djname,
       o.fpbh, ifnull(o.a1, 0) AS fpje, ifnull(o.a1, 0) * ifnull(o.kpsl, 0) AS xxsj, 0.0 AS dkje, 0.0 AS tzsj,
       0.0 AS yjsj, ifnull(o.a1, 0) * ifnull(o.kpsl, 0) AS qcsj, o.a2 AS bz, o.djbh, o.kpdwdm
FROM t04a11 o
WHERE o.djtypebh = '802';

CREATE VIEW TaxPaymentRows AS
SELECT p.djdate, p.djtypebh, '税金支付单' AS djname, '' AS fpbh, 0.0 AS fpje, 0.0 AS xxsj, 0.0 AS dkje,
       0.0 AS tzsj, ifnull(p.a1, 0) AS yjsj, 0.0 - ifnull(p.a1, 0) AS qcsj, p.a2 AS bz, p.djbh, p.kpdwdm
FROM t04a15 p;

CREATE VIEW TaxUndatedDeductionRows AS
SELECT substr(i.djdate, 1, 10) AS djdate, i.djtypebh, '进项抵扣' AS djname, i.fpbh, ifnull(i.a1, 0) AS fpje,
       0.0 AS xxsj, ifnull(d.a2, 0) AS dkje, 0.0 AS tzsj, 0.0 AS yjsj, 0.0 - ifnull(d.a2, 0) AS qcsj, i.a2 AS bz,
       i.djbh, i.kpdwdm
FROM t04a03 d
CROSS JOIN t04a01 i ON i.djbh = d.djbh AND i.djtypebh = '801'
WHERE d.dkdate IS NULL OR d.dkdate = '';

CREATE VIEW TCGL AS
SELECT * FROM CommissionAdjustmentRows
UNION ALL
SELECT * FROM CommissionDocumentRows;

CREATE VIEW WageSearch0518 AS
SELECT '' AS djbh, '1900-01-01' AS djdate, '期初' AS djname, NULL AS yfje, NULL AS sfje,
       o.a1 AS qcje, e.bmdm, o.zydm
FROM t01a34 o
LEFT JOIN t01a06 e ON e.zydm = o.zydm
UNION ALL
SELECT '', '1900-01-01', '期初', NULL, NULL, o.a1, e.bmdm, ifnull(r.jsrdm, '')
FROM t05a29 o
JOIN t05a19 r ON r.gzguid = o.gzguid
LEFT JOIN t01a06 e ON e.zydm = r.jsrdm
UNION ALL
-- salary tables: the lines but the preset commission item, deductions
-- negative, on the last day of the salary month; the tables are read
-- first (CROSS JOIN keeps that order), so that a date bound, which no
-- index can serve, leaves out the lines of the tables outside it
SELECT h.djbh, date(h.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh),
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), NULL,
       total(CASE WHEN i.lb = '1' THEN -ifnull(w.a1, 0) ELSE ifnull(w.a1, 0) END), e.bmdm, ifnull(w.zydm, '')
FROM t05a24 h
CROSS JOIN t05a25 w ON w.djbh = h.djbh
LEFT JOIN t05a23 i ON i.lmguid = w.lmguid
LEFT JOIN t01a06 e ON e.zydm = w.zydm
WHERE ifnull(w.lmguid, '') <> 'c2d8aaed-f7bb-4b3e-90ae-1aff05077215'
GROUP BY date(h.gzmonth || '-01', '+1 month', '-1 day'), h.djbh, ifnull(w.zydm, ''), e.bmdm, h.djtypebh
UNION ALL
-- commissions of the months that have a salary table, on the month's last
-- day, under the handler: each document's lines summed by the lines'
-- document number index, one row per document that has lines (a sum per
-- document reads a month's lines once, where grouping them sorted every
-- line of the month)
SELECT c.djbh, date(m.gzmonth || '-01', '+1 month', '-1 day'),
       (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = c.djtypebh),
       (SELECT total(ifnull(cl.a4, 0)) FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh), NULL,
       (SELECT total(ifnull(cl.a4, 0)) FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh),
       e.bmdm, ifnull(c.jsrdm, '')
FROM (SELECT DISTINCT gzmonth FROM t05a24) m
JOIN t05a21 c ON c.djdate >= m.gzmonth || '-01' AND c.djdate <= date(m.gzmonth || '-01', '+1 month', '-1 day')
LEFT JOIN t01a06 e ON e.zydm = c.jsrdm
WHERE EXISTS (SELECT 1 FROM t05a22 cl INDEXED BY t05a22_djbh WHERE cl.djbh = c.djbh)
UNION ALL
-- commission adjustments, a decrease when tzlx is '1'
SELECT t.djbh, t.djdate, (SELECT d.djname FROM t01a24 d WHERE d.djtypebh = t.djtypebh),
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, NULL,
       CASE WHEN t.tzlx = '1' THEN -ifnull(t.a1, 0) ELSE ifnull(t.a1, 0) END, e.bmdm, ifnull(t.zydm, '')
FROM t05a28 t
LEFT JOIN t01a06 e ON e.zydm = t.zydm
UNION ALL
SELECT h.djbh, h.djdate, (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = h.djtypebh), NULL, total(l.a1),
       0 - total(l.a1), e.bmdm, l.zydm
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh
LEFT JOIN t01a06 e ON e.zydm = l.zydm
GROUP BY h.djdate, h.djbh, l.zydm, e.bmdm, h.djtypebh;

CREATE VIEW Wfplr_Zcfz AS
SELECT djdate, kmdm, qc + cr - dr AS je, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '5002%';

CREATE VIEW Yfgz_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2004%';

CREATE VIEW yfgzcx AS
SELECT o.zydm, o.a1 AS je, '1900-01-01' AS djdate, '' AS djbh
FROM t01a34 o
UNION ALL
SELECT ifnull(r.jsrdm, ''), o.a1, '1900-01-01', ''
FROM t05a29 o
JOIN t05a19 r ON r.gzguid = o.gzguid
UNION ALL
SELECT w.zydm, w.je, w.djdate, w.djbh
FROM pl_rows_fixed w
WHERE w.bh = '3002005'
UNION ALL
SELECT l.zydm, 0 - ifnull(l.a1, 0), h.djdate, h.djbh
FROM t05a26 h
JOIN t05a27 l ON l.djbh = h.djbh;

CREATE VIEW Yfytk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2003%';

CREATE VIEW Yfzk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2001%';

CREATE VIEW YJSJ AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.cr AS addje, g.dr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '2002%';

CREATE VIEW Yjsj_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, cr AS zjje, dr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '2002%';

CREATE VIEW Yszk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1004%';

CREATE VIEW ZYJK AS
SELECT g.djdate, g.djbh, g.djtypebh, g.kmdm, g.mxguid, g.bh,
       CASE WHEN g.djtypebh = '' THEN '期初'
            ELSE (SELECT t.djname FROM t01a24 t WHERE t.djtypebh = g.djtypebh) END AS lxmc,
       g.qc AS qcje, g.dr AS addje, g.cr AS jianshaoje
FROM gl_bs_legs g WHERE g.bh LIKE '1005%';

CREATE VIEW Zyjk_Zcfz AS
SELECT djdate, kmdm, qc AS qcje, dr AS zjje, cr AS jsje, djbh, djtypebh, mxguid FROM gl_bs WHERE bh LIKE '1005%';

CREATE TRIGGER analysis_groups_stale_no_code BEFORE INSERT ON analysis_groups_stale
WHEN NEW.code IS NULL AND NEW.months IS NOT NULL BEGIN
    INSERT INTO analysis_totals_stale (family, months) VALUES (NEW.family, NEW.months) ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER analysis_groups_stale_no_month BEFORE INSERT ON analysis_groups_stale
WHEN NEW.months IS NULL OR NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER analysis_totals_stale_no_month BEFORE INSERT ON analysis_totals_stale
WHEN NOT ifnull(NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                AND (NEW.kind = 0 AND NEW.day = '' OR NEW.kind IN (0, 1) AND NEW.day GLOB NEW.months || '-[0-9][0-9]'),
                0) BEGIN
    INSERT INTO analysis_totals_stale (family, months)
    SELECT NEW.family, NEW.months WHERE NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                        AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER cost_stale_products_no_month BEFORE INSERT ON cost_stale_products
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER expense_lines_stale_insert AFTER INSERT ON expense_lines_stale BEGIN
    INSERT INTO month_totals_stale (months, day, kind) VALUES (substr(NEW.djdate, 1, 7), NEW.djdate, 1)
    ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER expense_lines_stale_no_month BEFORE INSERT ON expense_lines_stale
WHEN NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.djdate, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER expense_rows_delete INSTEAD OF DELETE ON expense_rows BEGIN
    DELETE FROM expense_entries WHERE rowid = OLD.rowid;
    DELETE FROM expense_documents WHERE djbh IS OLD.djbh AND djdate IS OLD.djdate
        AND NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = expense_documents.id);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(OLD.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, OLD.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, OLD.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, OLD.zydm COLLATE BINARY AS code) k
    WHERE OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(OLD.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n - 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je))))
    WHERE (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY)
        AND OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY);
END;

CREATE TRIGGER expense_rows_insert INSTEAD OF INSERT ON expense_rows BEGIN
    INSERT INTO expense_codes (code)
    SELECT code FROM (SELECT NEW.kmdm AS code UNION ALL SELECT NEW.khdm UNION ALL SELECT NEW.spdm
                      UNION ALL SELECT NEW.zydm) WHERE code IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_documents (djdate, djbh, djtypebh)
    SELECT NEW.djdate, NEW.djbh, NEW.djtypebh WHERE NOT EXISTS
        (SELECT 1 FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
           AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
           AND d.djtypebh IS NEW.djtypebh COLLATE BINARY);
    INSERT INTO expense_entries (djdate, doc, kmdm, khdm, spdm, zydm, je, mxguid)
    SELECT NEW.djdate,
           (SELECT min(d.id) FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
              AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
              AND d.djtypebh IS NEW.djtypebh COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.kmdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.khdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.spdm COLLATE BINARY),
           (SELECT id FROM expense_codes WHERE code = NEW.zydm COLLATE BINARY),
           NEW.je, NEW.mxguid;
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(NEW.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, NEW.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, NEW.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, NEW.zydm COLLATE BINARY AS code) k
    WHERE NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(NEW.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n + 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je))))
    WHERE (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY)
        AND NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY);
END;

CREATE TRIGGER expense_rows_update INSTEAD OF UPDATE ON expense_rows BEGIN
    INSERT INTO expense_codes (code)
    SELECT code FROM (SELECT NEW.kmdm AS code UNION ALL SELECT NEW.khdm UNION ALL SELECT NEW.spdm
                      UNION ALL SELECT NEW.zydm) WHERE code IS NOT NULL
    ON CONFLICT DO NOTHING;
    INSERT INTO expense_documents (djdate, djbh, djtypebh)
    SELECT NEW.djdate, NEW.djbh, NEW.djtypebh WHERE NOT EXISTS
        (SELECT 1 FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
           AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
           AND d.djtypebh IS NEW.djtypebh COLLATE BINARY);
    UPDATE expense_entries SET
        djdate = NEW.djdate,
        doc = (SELECT min(d.id) FROM expense_documents d WHERE d.djbh IS NEW.djbh AND d.djdate IS NEW.djdate
                 AND d.djbh IS NEW.djbh COLLATE BINARY AND d.djdate IS NEW.djdate COLLATE BINARY
                 AND d.djtypebh IS NEW.djtypebh COLLATE BINARY),
        kmdm = (SELECT id FROM expense_codes WHERE code = NEW.kmdm COLLATE BINARY),
        khdm = (SELECT id FROM expense_codes WHERE code = NEW.khdm COLLATE BINARY),
        spdm = (SELECT id FROM expense_codes WHERE code = NEW.spdm COLLATE BINARY),
        zydm = (SELECT id FROM expense_codes WHERE code = NEW.zydm COLLATE BINARY),
        je = NEW.je, mxguid = NEW.mxguid
    WHERE rowid = OLD.rowid;
    DELETE FROM expense_documents WHERE djbh IS OLD.djbh AND djdate IS OLD.djdate
        AND NOT EXISTS (SELECT 1 FROM expense_entries e WHERE e.doc = expense_documents.id);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(OLD.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, OLD.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, OLD.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, OLD.zydm COLLATE BINARY AS code) k
    WHERE OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(OLD.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n - 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT -OLD.je))))
    WHERE (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY)
        AND OLD.je <> 0 AND OLD.djbh <> '' AND ifnull(OLD.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(OLD.djdate, 1, 7) AND code IS OLD.zydm COLLATE BINARY);
    INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
    SELECT substr(NEW.djdate, 1, 7), k.entity, k.code, 0, 0.0, 0.0 FROM (
        SELECT 'khdm' AS entity, NEW.khdm COLLATE BINARY AS code
        UNION ALL SELECT 'spdm' AS entity, NEW.spdm COLLATE BINARY AS code
        UNION ALL SELECT 'zydm' AS entity, NEW.zydm COLLATE BINARY AS code) k
    WHERE NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '' AND NOT EXISTS (SELECT 1 FROM expense_code_totals x
        WHERE x.entity = k.entity AND x.months = substr(NEW.djdate, 1, 7) AND x.code IS k.code);
    UPDATE expense_code_totals SET n = n + 1,
        je = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je)),
        je_low = (SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je
            UNION ALL SELECT -(SELECT total(v) FROM (SELECT expense_code_totals.je AS v UNION ALL SELECT expense_code_totals.je_low UNION ALL SELECT NEW.je))))
    WHERE (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY)
        AND NEW.je <> 0 AND NEW.djbh <> '' AND ifnull(NEW.djdate, '') <> '';
    DELETE FROM expense_code_totals WHERE n = 0 AND (entity = 'khdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.khdm COLLATE BINARY
        OR entity = 'spdm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.spdm COLLATE BINARY
        OR entity = 'zydm' AND months = substr(NEW.djdate, 1, 7) AND code IS NEW.zydm COLLATE BINARY);
END;

CREATE TRIGGER marks_t01a07_delete AFTER DELETE ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = OLD.kpdwdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a07_insert AFTER INSERT ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = NEW.kpdwdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a07_update AFTER UPDATE OF kpdwdm, a10 ON t01a07
WHEN (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.a10 IS NOT OLD.a10 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = OLD.kpdwdm
        UNION ALL SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = NEW.kpdwdm)
    WHERE m IS NOT NULL AND (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.a10 IS NOT OLD.a10 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = NEW.glkm UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = NEW.glkm UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid) WHERE g.kmdm = NEW.glkm) WHERE ifnull(NEW.glkm, '') <> '' AND substr(NEW.bh, 1, 4) = '2003')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a08_update AFTER UPDATE OF kmdm, bh, glkm, a16, isLeaf, level ON t01a08
WHEN NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
     NEW.glkm IS NOT OLD.glkm COLLATE BINARY OR NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
     NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.bh IS NOT OLD.bh COLLATE BINARY OR
        NEW.glkm IS NOT OLD.glkm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.a16 IS NOT OLD.a16 COLLATE BINARY OR
        NEW.isLeaf IS NOT OLD.isLeaf COLLATE BINARY OR NEW.level IS NOT OLD.level COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = OLD.kmdm
        UNION ALL SELECT DISTINCT max(substr(coalesce(nullif(h.sfkdate, ''), h.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djtypebh = '203' AND h.kmdm = NEW.kmdm)
    WHERE m IS NOT NULL AND (NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a18_update AFTER UPDATE OF jldm, spdm, zydm, khdm, a4, a5, djbh ON t01a18
WHEN NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT '1900-01' AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.jldm
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.jldm)
    WHERE m IS NOT NULL AND (NEW.jldm IS NOT OLD.jldm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a20_delete AFTER DELETE ON t01a20 BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT '1900-01' AS m, OLD.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t01a20_insert AFTER INSERT ON t01a20 BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT '1900-01' AS m, NEW.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t01a20_update AFTER UPDATE OF spdm, a3, a4 ON t01a20
WHEN (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY) BEGIN
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT '1900-01' AS m, OLD.spdm AS spdm
        UNION ALL SELECT '1900-01' AS m, NEW.spdm AS spdm)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY);
END;

CREATE TRIGGER marks_t01a24_delete AFTER DELETE ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a24_update AFTER UPDATE OF djtypebh, djname ON t01a24
WHEN (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djname IS NOT OLD.djname COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, kind) SELECT m, kind FROM (SELECT '' AS m, 2 AS kind)
    WHERE m IS NOT NULL AND (NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.djname IS NOT OLD.djname COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a29_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.months IS NOT OLD.months COLLATE BINARY OR
     NEW.cb IS NOT OLD.cb COLLATE BINARY) BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'ledger', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'sales', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT 'profit', m, spdm, old_cb FROM (
        SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS spdm, OLD.cb AS old_cb
        UNION ALL SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m, NEW.spdm AS spdm, NULL AS old_cb)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.months IS NOT OLD.months COLLATE BINARY OR NEW.cb IS NOT OLD.cb COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a34_delete AFTER DELETE ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a34_insert AFTER INSERT ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t01a34_update AFTER UPDATE OF zydm, a1 ON t01a34
WHEN (NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a01_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm, ckdm, gysdm ON t02a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY OR NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.gysdm IS NOT OLD.gysdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t02a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t02a02_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t02a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a02_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t02a02_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8, spdm ON t02a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
        NEW.a7 IS NOT OLD.a7 COLLATE BINARY OR NEW.a8 IS NOT OLD.a8 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t02a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t02a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY);
END;

CREATE TRIGGER marks_t02a03_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.fkdate, 1, 7) AS m, substr(OLD.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a03_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.fkdate, 1, 7) AS m, substr(NEW.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t02a03_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03
WHEN (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO purchase_days_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.fkdate, 1, 7) AS m, substr(OLD.fkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.fkdate, 1, 7) AS m, substr(NEW.fkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.fkdate IS NOT OLD.fkdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
    WHERE m IS NOT NULL AND djbh IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day WHERE NOT (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01'))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a01_update AFTER UPDATE OF djdate, djbh, sfkdate, djtypebh, a4, a6, kmdm, khdm, spdm, zydm, ckkhdm ON t03a01
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day, OLD.djbh AS djbh WHERE ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.sfkdate, 1, 7) AS m, substr(OLD.sfkdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.sfkdate, 1, 7) AS m, substr(NEW.sfkdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day WHERE NOT ((OLD.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND OLD.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = OLD.djbh))
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = NEW.djbh)))
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = OLD.djbh UNION SELECT substr(OLD.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'spdm', l.spdm FROM t03a02 l WHERE l.djbh = NEW.djbh UNION SELECT substr(NEW.djdate, 1, 7), 'zydm', l.zydm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckkhdm IS NOT OLD.ckkhdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(OLD.sfkdate, ''), OLD.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code UNION SELECT max(substr(coalesce(nullif(NEW.sfkdate, ''), NEW.djdate), 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.sfkdate IS NOT OLD.sfkdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a02 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', OLD.spdm FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', OLD.zydm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', NEW.spdm FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', NEW.zydm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a02_update AFTER UPDATE OF mxguid, spdm, zydm, djbh, a1, a2, a4, a5, a6, a3 ON t03a02
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a6 IS NOT OLD.a6 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR
        NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR NEW.a6 IS NOT OLD.a6 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = OLD.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh))
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a01 h WHERE h.djbh = NEW.djbh AND NOT ((h.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND h.djdate >= '1900-02-01') AND EXISTS (SELECT 1 FROM ledger_documents_stale d WHERE d.djbh = h.djbh)))
    WHERE m IS NOT NULL AND (NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', OLD.spdm FROM t03a01 h WHERE h.djbh = OLD.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', OLD.zydm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, 'khdm' AS entity, h.khdm AS code FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'spdm', NEW.spdm FROM t03a01 h WHERE h.djbh = NEW.djbh UNION SELECT substr(h.djdate, 1, 7), 'zydm', NEW.zydm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a04_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a04_update AFTER UPDATE OF djdate, djbh, khdm, djtypebh, kmdm ON t03a04
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a05_update AFTER UPDATE OF djbh, a2, a3, mxguid, xsmxguid ON t03a05
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT max(substr(h.djdate, 1, 7), '1900-01') AS m, CASE WHEN h.djdate < '1900-01' THEN '' ELSE substr(h.djdate, 1, 10) END AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a04 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a07_update AFTER UPDATE OF mxguid, spdm, zydm, khdm, djdate, djtypebh, a3, a1, djbh ON t03a07
WHEN NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid
        UNION ALL SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'receivables', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(OLD.khdm, '') AS code
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(NEW.khdm, '') AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'statementdays', m, entity, code FROM (
        SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = OLD.mxguid
        UNION ALL SELECT max(substr(h.djdate, 1, 7), '1900-01') AS m, 'khdm' AS entity, ifnull(h.khdm, '') AS code FROM t03a05 r JOIN t03a04 h ON h.djbh = r.djbh WHERE r.xsmxguid = NEW.mxguid)
    WHERE m IS NOT NULL AND (NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_delete AFTER DELETE ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', OLD.spdm FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_insert AFTER INSERT ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', NEW.spdm FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a08_update AFTER UPDATE OF djbh, khdm, spdm, djtypebh, djdate ON t03a08
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', OLD.spdm FROM t03a09 l WHERE l.djbh = OLD.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(l.psdate, 1, 7) AS m, 'khdm' AS entity, l.khdm AS code FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'spdm', NEW.spdm FROM t03a09 l WHERE l.djbh = NEW.djbh UNION SELECT substr(l.psdate, 1, 7), 'zydm', l.zydm FROM t03a09 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_delete AFTER DELETE ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(OLD.psdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'zydm', OLD.zydm FROM t03a08 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_insert AFTER INSERT ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (SELECT substr(NEW.psdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'zydm', NEW.zydm FROM t03a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a09_update AFTER UPDATE OF djbh, psdate, khdm, lx, a1, a2, zydm ON t03a09
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.lx IS NOT OLD.lx COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.psdate, 1, 7) AS m
        UNION ALL SELECT substr(NEW.psdate, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.lx IS NOT OLD.lx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'sales', m, entity, code FROM (
        SELECT substr(OLD.psdate, 1, 7) AS m, 'khdm' AS entity, OLD.khdm AS code FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = OLD.djbh UNION SELECT substr(OLD.psdate, 1, 7), 'zydm', OLD.zydm FROM t03a08 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.psdate, 1, 7) AS m, 'khdm' AS entity, NEW.khdm AS code FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'spdm', h.spdm FROM t03a08 h WHERE h.djbh = NEW.djbh UNION SELECT substr(NEW.psdate, 1, 7), 'zydm', NEW.zydm FROM t03a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.psdate IS NOT OLD.psdate COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.lx IS NOT OLD.lx COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_delete AFTER DELETE ON t03a10 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_insert AFTER INSERT ON t03a10 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a10_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.outckdm IS NOT OLD.outckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_delete AFTER DELETE ON t03a11 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_insert AFTER INSERT ON t03a11 BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a11_update AFTER UPDATE OF djbh, a1 ON t03a11
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a10 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a12_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, 'djdate' AS entity, substr(OLD.djdate, 1, 10) AS code
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, 'djdate' AS entity, substr(NEW.djdate, 1, 10) AS code)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.ckdm IS NOT OLD.ckdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = OLD.djbh
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, l.spdm AS spdm FROM t03a13 l WHERE l.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY);
END;

CREATE TRIGGER marks_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL;
END;

CREATE TRIGGER marks_t03a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO analysis_groups_stale (family, months, entity, code) SELECT 'boxlots', m, entity, code FROM (
        SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT DISTINCT substr(h.djdate, 1, 7) AS m, 'djdate' AS entity, substr(h.djdate, 1, 10) AS code FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO cost_run_marks (months, spdm) SELECT m, spdm FROM (
        SELECT substr(h.djdate, 1, 7) AS m, OLD.spdm AS spdm FROM t03a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, NEW.spdm AS spdm FROM t03a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND spdm IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY);
END;

CREATE TRIGGER marks_t04a01_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = OLD.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a01_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = NEW.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a01_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1, sfzjgp ON t04a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
     NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = OLD.djbh AND d.dkdate <> ''
        UNION ALL SELECT DISTINCT max(substr(d.dkdate, 1, 7), '1900-01') AS m FROM t04a03 d WHERE d.djbh = NEW.djbh AND d.dkdate <> '')
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.fpbh IS NOT OLD.fpbh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.sfzjgp IS NOT OLD.sfzjgp COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a02_delete AFTER DELETE ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a02_insert AFTER INSERT ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a02_update AFTER UPDATE OF djbh, a1, a2 ON t04a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a03_delete AFTER DELETE ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a03_insert AFTER INSERT ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') AS m WHERE NEW.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a03_update AFTER UPDATE OF djbh, dkdate, a2 ON t04a03
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') AS m WHERE NEW.dkdate <> '' UNION SELECT max(substr(h.djdate, 1, 7), '1900-01') FROM t04a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a11_delete AFTER DELETE ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a11_insert AFTER INSERT ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a11_update AFTER UPDATE OF djdate, djtypebh, kpdwdm, a1, kpsl ON t04a11
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.kpsl IS NOT OLD.kpsl COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.kpsl IS NOT OLD.kpsl COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a15_delete AFTER DELETE ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a15_insert AFTER INSERT ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t04a15_update AFTER UPDATE OF kpdwdm, djdate, djtypebh, a1, kmdm ON t04a15
WHEN NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m, CASE WHEN OLD.djdate < '1900-01' THEN '' ELSE substr(OLD.djdate, 1, 10) END AS day
        UNION ALL SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m, CASE WHEN NEW.djdate < '1900-01' THEN '' ELSE substr(NEW.djdate, 1, 10) END AS day)
    WHERE m IS NOT NULL AND (NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY) ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a01_delete AFTER DELETE ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a01_insert AFTER INSERT ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a01_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a02_delete AFTER DELETE ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a02_insert AFTER INSERT ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a02_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a03_delete AFTER DELETE ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a03_insert AFTER INSERT ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a03_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a01 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zbmxguid IS NOT OLD.zbmxguid COLLATE BINARY OR
        NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a05_delete AFTER DELETE ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a05_insert AFTER INSERT ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a05_update AFTER UPDATE OF djdate, djtypebh, a1, inkmdm, outkmdm ON t05a05
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR
     NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.inkmdm IS NOT OLD.inkmdm COLLATE BINARY OR NEW.outkmdm IS NOT OLD.outkmdm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a06_delete AFTER DELETE ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a06_insert AFTER INSERT ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a06_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a06
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a07_delete AFTER DELETE ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a07_insert AFTER INSERT ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a07_update AFTER UPDATE OF djbh, kmdm, a1, dwdm, spdm, zydm ON t05a07
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
     NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a06 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.dwdm IS NOT OLD.dwdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a08_delete AFTER DELETE ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a08_insert AFTER INSERT ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a08_update AFTER UPDATE OF djdate, djtypebh, djbh ON t05a08
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a09_delete AFTER DELETE ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a09_insert AFTER INSERT ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a09_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a08 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
        NEW.a2 IS NOT OLD.a2 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a10_delete AFTER DELETE ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = OLD.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE OLD.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = OLD.gzguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a10_insert AFTER INSERT ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = NEW.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE NEW.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = NEW.gzguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a10_update AFTER UPDATE OF gzguid, kmdm, ytdx, jsrdm ON t05a10
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = OLD.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE OLD.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = OLD.gzguid
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = NEW.gzguid UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE NEW.gzguid IN (t.oldgzguid, t.newgzguid) UNION SELECT '1900-01' FROM t05a16 o WHERE o.gzguid = NEW.gzguid)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a12_delete AFTER DELETE ON t05a12 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(OLD.djdate, 1, 10) AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a12_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO ledger_documents_stale (months, day, djbh) SELECT m, day, djbh FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day, NEW.djbh AS djbh WHERE (NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND ifnull(NEW.ywdjbh, '') <> '')
    WHERE m IS NOT NULL AND djbh IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day WHERE NOT ((NEW.djdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND NEW.djdate >= '1900-02-01') AND ifnull(NEW.ywdjbh, '') <> ''))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a12_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR
     NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT substr(OLD.djdate, 1, 10) AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line
        UNION ALL SELECT substr(NEW.djdate, 1, 10) AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY OR NEW.ytdx IS NOT OLD.ytdx COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;

CREATE TRIGGER marks_t05a13_delete AFTER DELETE ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(h.djdate, 1, 10) AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a12 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a13_insert AFTER INSERT ON t05a13 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT substr(h.djdate, 1, 10) AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a13_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
     NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
     NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
     NEW.zydm IS OLD.zydm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT substr(h.djdate, 1, 10) AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a12 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 10) AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a12 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
        NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
        NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.zydm IS OLD.zydm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;

CREATE TRIGGER marks_t05a14_delete AFTER DELETE ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a14_insert AFTER INSERT ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a14_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a15_delete AFTER DELETE ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a15_insert AFTER INSERT ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a15_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a14 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a16_delete AFTER DELETE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a16_insert AFTER INSERT ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a16_update AFTER UPDATE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a17_delete AFTER DELETE ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a17_insert AFTER INSERT ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a17_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR NEW.oldgzguid IS NOT OLD.oldgzguid COLLATE BINARY OR
        NEW.newgzguid IS NOT OLD.newgzguid COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a19_delete AFTER DELETE ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m WHERE EXISTS (SELECT 1 FROM t05a29 w WHERE w.gzguid = OLD.gzguid))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a19_insert AFTER INSERT ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m WHERE EXISTS (SELECT 1 FROM t05a29 w WHERE w.gzguid = NEW.gzguid))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a19_update AFTER UPDATE OF gzguid, jsrdm ON t05a19
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a21_delete AFTER DELETE ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a21_insert AFTER INSERT ON t05a21 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a21_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, '' AS mxguid, NULL AS line
        UNION ALL SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, '' AS mxguid, NULL AS line)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.jsrdm IS NOT OLD.jsrdm COLLATE BINARY);
END;

CREATE TRIGGER marks_t05a22_delete AFTER DELETE ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a21 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a22_insert AFTER INSERT ON t05a22 BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a21 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL;
END;

CREATE TRIGGER marks_t05a22_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND
     NEW.mxguid IS OLD.mxguid COLLATE BINARY AND NEW.khdm IS OLD.khdm COLLATE BINARY AND
     NEW.spdm IS OLD.spdm COLLATE BINARY AND NEW.a4 IS OLD.a4 COLLATE BINARY AND
     EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh)) BEGIN
    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line FROM (
        SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, OLD.djbh AS djbh, ifnull(OLD.mxguid, '') AS mxguid, OLD.id AS line FROM t05a21 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, NEW.djbh AS djbh, ifnull(NEW.mxguid, '') AS mxguid, NEW.id AS line FROM t05a21 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND djbh IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.khdm IS NOT OLD.khdm COLLATE BINARY OR
        NEW.spdm IS NOT OLD.spdm COLLATE BINARY OR NEW.a4 IS NOT OLD.a4 COLLATE BINARY) AND
        NOT (NEW.djbh IS NOT OLD.djbh COLLATE BINARY AND NEW.mxguid IS OLD.mxguid COLLATE BINARY AND
        NEW.khdm IS OLD.khdm COLLATE BINARY AND NEW.spdm IS OLD.spdm COLLATE BINARY AND
        NEW.a4 IS OLD.a4 COLLATE BINARY AND
        EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh));
END;

CREATE TRIGGER marks_t05a23_delete AFTER DELETE ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = OLD.lmguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a23_insert AFTER INSERT ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = NEW.lmguid)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a23_update AFTER UPDATE OF lmguid, lb ON t05a23
WHEN (NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR NEW.lb IS NOT OLD.lb COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = OLD.lmguid
        UNION ALL SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = NEW.lmguid)
    WHERE m IS NOT NULL AND (NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR
        NEW.lb IS NOT OLD.lb COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a24_delete AFTER DELETE ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.gzmonth, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a24_insert AFTER INSERT ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.gzmonth, 1, 7) AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a24_update AFTER UPDATE OF gzmonth, djbh, djtypebh ON t05a24
WHEN (NEW.gzmonth IS NOT OLD.gzmonth COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(OLD.gzmonth, 1, 7) AS m
        UNION ALL SELECT substr(NEW.gzmonth, 1, 7) AS m)
    WHERE m IS NOT NULL AND (NEW.gzmonth IS NOT OLD.gzmonth COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a25_delete AFTER DELETE ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a25_insert AFTER INSERT ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a25_update AFTER UPDATE OF djbh, mxguid, zydm, lmguid, a1 ON t05a25
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
        NEW.lmguid IS NOT OLD.lmguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a26_delete AFTER DELETE ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a26_insert AFTER INSERT ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a26_update AFTER UPDATE OF djdate, djtypebh, djbh, kmdm ON t05a26
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
        NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a27_delete AFTER DELETE ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a27_insert AFTER INSERT ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a27_update AFTER UPDATE OF djbh, a1, zydm ON t05a27
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.zydm IS NOT OLD.zydm COLLATE BINARY BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY)
        ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = OLD.djbh
        UNION ALL SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM t05a26 h WHERE h.djbh = NEW.djbh)
    WHERE m IS NOT NULL AND (NEW.zydm IS NOT OLD.zydm COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a28_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a28_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a28_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28
WHEN (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR
     NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months, day) SELECT m, ifnull(day, '') FROM (
        SELECT substr(OLD.djdate, 1, 7) AS m, substr(OLD.djdate, 1, 10) AS day
        UNION ALL SELECT substr(NEW.djdate, 1, 7) AS m, substr(NEW.djdate, 1, 10) AS day)
    WHERE m IS NOT NULL AND (NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR
        NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.djtypebh IS NOT OLD.djtypebh COLLATE BINARY OR
        NEW.zydm IS NOT OLD.zydm COLLATE BINARY OR NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a29_delete AFTER DELETE ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a29_insert AFTER INSERT ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_t05a29_update AFTER UPDATE OF gzguid, a1 ON t05a29
WHEN (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m)
    WHERE m IS NOT NULL AND (NEW.gzguid IS NOT OLD.gzguid COLLATE BINARY OR
        NEW.a1 IS NOT OLD.a1 COLLATE BINARY) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_tax_deduction_units_delete AFTER DELETE ON tax_deduction_units BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_tax_deduction_units_insert AFTER INSERT ON tax_deduction_units BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER marks_tax_deduction_units_update AFTER UPDATE OF id, kpdwdm, day ON tax_deduction_units
WHEN (NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR
     NEW.day IS NOT OLD.day COLLATE BINARY) BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (
        SELECT max(substr(OLD.day, 1, 7), '1900-01') AS m
        UNION ALL SELECT max(substr(NEW.day, 1, 7), '1900-01') AS m)
    WHERE m IS NOT NULL AND (NEW.id IS NOT OLD.id COLLATE BINARY OR
        NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY OR NEW.day IS NOT OLD.day COLLATE BINARY)
        ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER month_costs_stale_no_month BEFORE INSERT ON month_costs_stale
WHEN NOT (NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]*' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12') BEGIN
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER month_totals_stale_no_month BEFORE INSERT ON month_totals_stale
WHEN NOT ifnull(NEW.kind = 2 AND NEW.months = '' AND NEW.day = ''
                OR NEW.kind IN (0, 1) AND NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                   AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                   AND (NEW.kind = 0 AND NEW.day = '' OR NEW.day GLOB NEW.months || '-[0-9][0-9]'), 0) BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT CASE WHEN NEW.kind = 2 THEN NULL
                               WHEN NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                                    AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' THEN NEW.months
                               WHEN NEW.months < '1900-01' THEN '1900-01' END AS m)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER purchase_days_stale_no_month BEFORE INSERT ON purchase_days_stale
WHEN NOT ifnull(NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]' AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12'
                AND (NEW.day = '' OR NEW.day GLOB NEW.months || '-[0-9][0-9]'), 0) BEGIN
    INSERT INTO purchase_days_stale (months)
    SELECT NEW.months WHERE NEW.months GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]'
                            AND substr(NEW.months, 6, 2) BETWEEN '01' AND '12' ON CONFLICT DO NOTHING;
    SELECT RAISE(IGNORE);
END;

CREATE TRIGGER sums_purchase_payment_sums_delete AFTER DELETE ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_purchase_payment_sums_insert AFTER INSERT ON purchase_payment_sums BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_purchase_payment_sums_update AFTER UPDATE OF djbh, paid, discount ON purchase_payment_sums
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.paid IS NOT OLD.paid COLLATE BINARY OR
     NEW.discount IS NOT OLD.discount COLLATE BINARY BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE (djbh = OLD.djbh)
         OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t01a18_delete AFTER DELETE ON t01a18 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
END;

CREATE TRIGGER sums_t01a18_delete_t03a04 AFTER DELETE ON t01a18
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.jldm) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.jldm);
END;

CREATE TRIGGER sums_t01a18_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           2,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.jldm ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t01a18_insert_t03a04 AFTER INSERT ON t01a18
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.jldm) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.jldm);
END;

CREATE TRIGGER sums_t01a18_update AFTER UPDATE OF id, djbh, jldm ON t01a18
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.jldm IS NOT OLD.jldm COLLATE BINARY BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 2 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           2,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.jldm ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t01a18_update_t03a04 AFTER UPDATE OF djbh, jldm ON t01a18
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.jldm IS NOT OLD.jldm COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.jldm) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.jldm)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.jldm))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.jldm));
END;

CREATE TRIGGER sums_t02a01_delete AFTER DELETE ON t02a01 BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t02a01_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t02a01_update AFTER UPDATE OF id, djbh, a4, a5, a11, kmdm ON t02a01
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.a4 IS NOT OLD.a4 COLLATE BINARY OR NEW.a5 IS NOT OLD.a5 COLLATE BINARY OR
     NEW.a11 IS NOT OLD.a11 COLLATE BINARY OR NEW.kmdm IS NOT OLD.kmdm COLLATE BINARY BEGIN
    DELETE FROM purchase_head_amounts WHERE id = OLD.id;
    INSERT INTO purchase_head_amounts (id, paid_sum, discount_sum, unpaid)
    SELECT id, paid_sum, discount_sum, unpaid FROM purchase_head_amounts_due WHERE id = NEW.id
        ON CONFLICT (id) DO UPDATE SET
             paid_sum = excluded.paid_sum, discount_sum = excluded.discount_sum, unpaid = excluded.unpaid;
END;

CREATE TRIGGER sums_t02a03_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh)
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
    DELETE FROM purchase_payment_sums WHERE djbh = OLD.djbh
         AND NOT EXISTS (SELECT 1 FROM t02a03 WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh));
END;

CREATE TRIGGER sums_t02a03_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = NEW.djbh)
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
END;

CREATE TRIGGER sums_t02a03_update AFTER UPDATE OF djbh, a1, a2 ON t02a03
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO purchase_payment_sums (djbh, paid, discount)
    SELECT t02a03.djbh AS djbh,
           total(t02a03.a2) AS paid,
           total(t02a03.a1) AS discount
    FROM t02a03
    WHERE t02a03.djbh IS NOT NULL AND ((t02a03.djbh = OLD.djbh) OR (t02a03.djbh = NEW.djbh))
    GROUP BY t02a03.djbh
        ON CONFLICT (djbh) DO UPDATE SET paid = excluded.paid, discount = excluded.discount;
    DELETE FROM purchase_payment_sums WHERE djbh = OLD.djbh
         AND NOT EXISTS (SELECT 1 FROM t02a03 WHERE t02a03.djbh IS NOT NULL AND (t02a03.djbh = OLD.djbh));
END;

CREATE TRIGGER sums_t03a01_delete AFTER DELETE ON t03a01 BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t03a01_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT NEW.id,
           (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
END;

CREATE TRIGGER sums_t03a01_update AFTER UPDATE OF id, djbh ON t03a01
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    DELETE FROM sales_head_sums WHERE id = OLD.id;
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT NEW.id,
           (SELECT total(a3) FROM (SELECT a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           (SELECT total(a2) FROM (SELECT a.a2 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh ORDER BY a.xsmxguid, a.a2, a.a3)),
           EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
END;

CREATE TRIGGER sums_t03a02_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
END;

CREATE TRIGGER sums_t03a02_delete_t03a04 AFTER DELETE ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;

CREATE TRIGGER sums_t03a02_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           0,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a02_insert_t03a04 AFTER INSERT ON t03a02
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;

CREATE TRIGGER sums_t03a02_update AFTER UPDATE OF djbh, id, mxguid ON t03a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.id IS NOT OLD.id COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE ((djbh = OLD.djbh)
         OR (djbh = NEW.djbh)) AND (NEW.djbh IS NOT OLD.djbh COLLATE BINARY)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 0 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           0,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a02_update_t03a04 AFTER UPDATE OF djbh, mxguid ON t03a02
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid));
END;

CREATE TRIGGER sums_t03a04_insert AFTER INSERT ON t03a04 BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t03a04_update AFTER UPDATE OF djbh ON t03a04
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t03a05_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = OLD.xsdjbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = OLD.xsmxguid
         AND itemdjbh = OLD.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = OLD.djbh;
END;

CREATE TRIGGER sums_t03a05_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE djbh = NEW.xsdjbh
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE itemkey = NEW.xsmxguid
         AND itemdjbh = NEW.xsdjbh
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh = NEW.djbh;
END;

CREATE TRIGGER sums_t03a05_update AFTER UPDATE OF xsdjbh, a2, a3, xsmxguid, djbh ON t03a05
WHEN NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR
     NEW.a3 IS NOT OLD.a3 COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY OR
     NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    INSERT INTO sales_head_sums (id, received, discount, lined)
    SELECT id, received, discount, lined FROM sales_head_sums_due WHERE ((djbh = OLD.xsdjbh)
         OR (djbh = NEW.xsdjbh)) AND (NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY
         OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT (id) DO UPDATE SET
             received = excluded.received, discount = excluded.discount, lined = excluded.lined;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT djbh, source, id, received FROM receivable_item_sums_due WHERE ((itemkey = OLD.xsmxguid
         AND itemdjbh = OLD.xsdjbh) OR (itemkey = NEW.xsmxguid AND itemdjbh = NEW.xsdjbh))
         AND (NEW.xsdjbh IS NOT OLD.xsdjbh COLLATE BINARY OR NEW.xsmxguid IS NOT OLD.xsmxguid COLLATE BINARY
         OR NEW.a2 IS NOT OLD.a2 COLLATE BINARY OR NEW.a3 IS NOT OLD.a3 COLLATE BINARY)
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh);
END;

CREATE TRIGGER sums_t03a07_delete AFTER DELETE ON t03a07 BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
END;

CREATE TRIGGER sums_t03a07_delete_t03a04 AFTER DELETE ON t03a07
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid);
END;

CREATE TRIGGER sums_t03a07_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           1,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a07_insert_t03a04 AFTER INSERT ON t03a07
WHEN EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid);
END;

CREATE TRIGGER sums_t03a07_update AFTER UPDATE OF id, djbh, mxguid ON t03a07
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY BEGIN
    DELETE FROM receivable_item_sums WHERE djbh = ifnull(OLD.djbh, '') AND source = 1 AND id = OLD.id;
    INSERT INTO receivable_item_sums (djbh, source, id, received)
    SELECT ifnull(NEW.djbh, ''),
           1,
           NEW.id,
           (SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a WHERE a.xsdjbh = NEW.djbh AND a.xsmxguid = NEW.mxguid ORDER BY a.a2, a.a3))
        ON CONFLICT (djbh, source, id) DO UPDATE SET received = excluded.received;
END;

CREATE TRIGGER sums_t03a07_update_t03a04 AFTER UPDATE OF djbh, mxguid ON t03a07
WHEN (NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.mxguid IS NOT OLD.mxguid COLLATE BINARY) AND
     (EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid) OR
     EXISTS (SELECT 1 FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid)) BEGIN
    UPDATE t03a04 SET
        yh = (SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        je = (SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = t03a04.djbh),
        items = (SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = t03a04.djbh)
    WHERE (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = OLD.mxguid))
         OR (djbh IN (SELECT a.djbh FROM t03a05 a WHERE a.xsmxguid = NEW.mxguid));
END;

CREATE TRIGGER sums_t03a12_delete AFTER DELETE ON t03a12 BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t03a12_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT NEW.id,
           (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = NEW.djbh),
           (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a12_update AFTER UPDATE OF id, djbh ON t03a12
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    DELETE FROM loss_head_sums WHERE id = OLD.id;
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT NEW.id,
           (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = NEW.djbh),
           (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a13_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a13_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t03a13_update AFTER UPDATE OF djbh, a1, a2 ON t03a13
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY OR
     NEW.a2 IS NOT OLD.a2 COLLATE BINARY BEGIN
    INSERT INTO loss_head_sums (id, sl, je)
    SELECT id, sl, je FROM loss_head_sums_due WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET sl = excluded.sl, je = excluded.je;
END;

CREATE TRIGGER sums_t04a01_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE djbh = OLD.djbh
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a01_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE djbh = NEW.djbh
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a01_update AFTER UPDATE OF djbh, kpdwdm ON t04a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.kpdwdm IS NOT OLD.kpdwdm COLLATE BINARY BEGIN
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT id, kpdwdm, day FROM tax_deduction_units_due WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh)
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a03_delete AFTER DELETE ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = OLD.id;
END;

CREATE TRIGGER sums_t04a03_insert AFTER INSERT ON t04a03 BEGIN
    DELETE FROM tax_deduction_units WHERE id = NEW.id;
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id,
           (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh),
           substr(NEW.dkdate, 1, 10)
        WHERE NEW.dkdate <> ''
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t04a03_update AFTER UPDATE OF id, djbh, dkdate ON t04a03
WHEN NEW.id IS NOT OLD.id COLLATE BINARY OR NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR
     NEW.dkdate IS NOT OLD.dkdate COLLATE BINARY BEGIN
    DELETE FROM tax_deduction_units WHERE (id = OLD.id) OR (id = NEW.id);
    INSERT INTO tax_deduction_units (id, kpdwdm, day)
    SELECT NEW.id,
           (SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = NEW.djbh),
           substr(NEW.dkdate, 1, 10)
        WHERE NEW.dkdate <> ''
        ON CONFLICT (id) DO UPDATE SET kpdwdm = excluded.kpdwdm, day = excluded.day;
END;

CREATE TRIGGER sums_t05a01_insert AFTER INSERT ON t05a01 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t05a01_update AFTER UPDATE OF djbh ON t05a01
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE id = NEW.id;
END;

CREATE TRIGGER sums_t05a02_delete AFTER DELETE ON t05a02 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE djbh = OLD.djbh;
END;

CREATE TRIGGER sums_t05a02_insert AFTER INSERT ON t05a02 BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE djbh = NEW.djbh;
END;

CREATE TRIGGER sums_t05a02_update AFTER UPDATE OF djbh, a1 ON t05a02
WHEN NEW.djbh IS NOT OLD.djbh COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    UPDATE t05a01 SET
        je = (SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = t05a01.djbh)
    WHERE (djbh = OLD.djbh) OR (djbh = NEW.djbh);
END;

CREATE TRIGGER sums_t05a21_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE OLD.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a21_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1, CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;

CREATE TRIGGER sums_t05a21_update AFTER UPDATE OF djdate, a1 ON t05a21
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1, CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a28_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE OLD.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER sums_t05a28_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;

CREATE TRIGGER sums_t05a28_update AFTER UPDATE OF djdate, tzlx, a1 ON t05a28
WHEN NEW.djdate IS NOT OLD.djdate COLLATE BINARY OR NEW.tzlx IS NOT OLD.tzlx COLLATE BINARY OR
     NEW.a1 IS NOT OLD.a1 COLLATE BINARY BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

CREATE TRIGGER t05a12_generated_sources_delete AFTER DELETE ON t05a12 BEGIN
    DELETE FROM generated_document_sources WHERE gendjbh = OLD.djbh;
END;

CREATE TRIGGER t05a21_generated_sources_delete AFTER DELETE ON t05a21 BEGIN
    DELETE FROM generated_document_sources WHERE gendjbh = OLD.djbh;
END;
