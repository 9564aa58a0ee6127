-- Stored queries of stock. They follow the tables (this file sorts after
-- them) and use plain SQLite only, so any connection can read them.

------------------------------------------------------------------ stock movements
-- One row per stock movement of a document line, with its quantity signed:
-- positive for stock received into ckkhdm, negative for stock issued from
-- it. The stock ledger of a product, the box and lot list and the cost
-- computation read it.
--
--   djdate    date of the document; stock openings 1900-01-01, before any
--             period
--   djbh      document number (the opening entry's number for an opening)
--   djtypebh  document type (t01a24)
--   mxguid    the line's key (the opening entry's jldm)
--   mxid      the line's id in its own table
--   wldwdm    trading partner: the supplier of a purchase document, the
--             customer of a sale or return, of a distribution transfer or
--             of a loss line, else ''
--   ckkhdm    the warehouse the stock enters or leaves; the customer whose
--             stock a distribution transfer fills, or a sale takes from
--   spdm      product
--   sl        signed quantity
--   dj        unit price of the movement: the line's price on purchase
--             documents, on sales and returns (the selling price) and on
--             losses, overflows and gifts (their valuation price), the
--             opening's unit price, and on transfers the
--             product's monthly unit cost of the document's month (the
--             latest stored month up to it, as the cost look-up answers)
--   ykyr      1 on the receiving row of a transfer, 0 on every other row
--
-- Kinds and signs:
--   001 stock openings (t01a20)                            +  into ckdm
--   101 purchase receipts, 103 goods rebates (t02a01/02)   +  into ckdm
--   102 purchase returns                                   -  from ckdm
--   601 transfers, 602 distribution transfers (t03a10/11)  -  from outckdm,
--                                                          +  into inckkhdm
--   201 terminal sales, 202 distribution sales (t03a01/02) -  from ckkhdm
--                                                          (a warehouse, or a
--                                                          customer whose
--                                                          stock it sells)
--   203 sales returns                                      +  into ckkhdm
--   702 overflows (t03a12/13)                              +  into ckdm
--   701 losses, 703 gifts                                  -  from ckdm
-- Cash rebates (104) move no stock, nor do the customer rebates kept in
-- the sales tables (103, 104 in t03a01). A missing quantity counts as 0.
--
-- Every arm reaches its lines by product (the lines' spdm index) or its
-- heads by date, so a ledger of one product reads only that product's rows.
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

------------------------------------------------------------------ box and lot numbers
-- One row per stock-movement line of IODepotDetails (same kinds, signs,
-- partners and warehouses), with the quantity of the line already linked to
-- box and lot numbers (glxl, the sum of its rows in t01a25, 0 when none). A
-- transfer line is one line: it is listed once, as the stock it takes out
-- of the source warehouse. Openings keep the date 1900-01-01.
--
-- It is the union of one view per table of lines, so that the box and lot
-- list reads each apart and pages them merged, each along its heads' date
-- index: the type tests are no index search (+), a head's type never
-- narrows the lines enough to be read by it.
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

CREATE VIEW BoxLotTransferLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate,
       CASE WHEN h.djtypebh = '602' THEN ifnull(h.inckkhdm, '') ELSE '' END AS wldwdm, l.spdm,
       0 - ifnull(l.a1, 0) AS sl, h.outckdm AS ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a11 l JOIN t03a10 h ON h.djbh = l.djbh;

CREATE VIEW BoxLotSaleLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate, ifnull(h.khdm, '') AS wldwdm, l.spdm,
       CASE WHEN h.djtypebh = '203' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END AS sl, h.ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a02 l JOIN t03a01 h ON h.djbh = l.djbh
WHERE +h.djtypebh IN ('201', '202', '203');

CREATE VIEW BoxLotAdjustmentLines AS
SELECT h.djbh, h.djtypebh, l.mxguid, l.id AS mxid, h.djdate, ifnull(l.khdm, '') AS wldwdm, l.spdm,
       CASE WHEN h.djtypebh = '702' THEN ifnull(l.a1, 0) ELSE 0 - ifnull(l.a1, 0) END AS sl, h.ckdm AS ckkhdm,
       CASE WHEN ifnull(l.mxguid, '') = '' THEN 0
            ELSE (SELECT total(g.a1) FROM t01a25 g WHERE g.mxguid = l.mxguid) END AS glxl
FROM t03a13 l JOIN t03a12 h ON h.djbh = l.djbh
WHERE +h.djtypebh IN ('701', '702', '703');

CREATE VIEW BoxAndlotNO AS
SELECT * FROM BoxLotOpenings
UNION ALL SELECT * FROM BoxLotPurchaseLines
UNION ALL SELECT * FROM BoxLotTransferLines
UNION ALL SELECT * FROM BoxLotSaleLines
UNION ALL SELECT * FROM BoxLotAdjustmentLines;

------------------------------------------------------------------ loss and overflow list
-- One row per head of t03a12 (losses 701, overflows 702, gifts 703) with
-- the head's columns, its quantity sl (the sum of its lines' quantities)
-- and its amount je (the sum of quantity x valuation price over its lines).
-- Both stay positive for every type: the list signs them itself.
CREATE VIEW SYGL AS
SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.ckdm, h.zydm, h.czydm, h.a1, h.a2, h.a3, h.a4,
       (SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = h.djbh) AS sl,
       (SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = h.djbh) AS je
FROM t03a12 h;
