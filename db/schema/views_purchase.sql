-- Stored queries of purchasing. They follow the tables (this file sorts
-- after them) and use plain SQLite only, so any connection can read them.

------------------------------------------------------------------ purchase list
-- One row per purchase receipt (101), purchase return (102) and payable
-- opening entry (003), with the columns the purchase list reads, filters
-- and sorts on.
--
-- Quantities and amounts are those of the document, positive on a return
-- too: the list counts returns negative in its totals itself.
--
-- yifukuan (paid) and youhui (discount) hold the supplier payments made
-- under the number (t02a03: a2 paid, a1 discount) and, on a document whose
-- head names a money account, the amount paid and the discount obtained with
-- the document (a5, a11); the payments page counts the same. nopay is the
-- amount less both.
--
-- An opening entry reads as a one-line document: its product as the list,
-- its quantity a5, its amount a4 x a5, as invoiced amount the part of the
-- amount not left to invoice (a8 x a9), no remark (the entry's own text is
-- not encrypted). Its id is negated, so that no two rows share one.
--
-- CGGL is the union of the two parts below. SQLite reads a union whole,
-- every column of every row; the list reads the documents' part alone while
-- no opening entry is in its range, so that its count and its order read
-- only the columns they need. The documents come last in the union: the
-- declared types of its columns are those of its last part.
CREATE VIEW PayableOpeningRows AS
SELECT 0 - e.id AS id, e.djbh, '003' AS djtypebh, e.djdate, e.gysdm, e.spdm, e.a1, e.a2, e.a4,
       CASE WHEN e.a8 > 0 THEN 1 ELSE 0 END AS a7, e.a8, NULL AS a9,
       e.paid AS yifukuan, e.discount AS youhui, e.a4 - e.paid - e.discount AS nopay
FROM (SELECT o.id, o.djbh, o.a6 AS djdate, o.gysdm, o.spdm, o.spdm || '\' AS a1, o.a5 AS a2,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) AS a4,
             ifnull(o.a4, 0) * ifnull(o.a5, 0) - ifnull(o.a8, 0) * ifnull(o.a9, 0) AS a8,
             (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = o.djbh) AS paid,
             (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = o.djbh) AS discount
      FROM t01a19 o) e;

CREATE VIEW PurchaseDocumentRows AS
SELECT d.id, d.djbh, d.djtypebh, d.djdate, d.gysdm, d.spdm, d.a1, d.a2, d.a4, d.a7, d.a8, d.a9,
       d.paid + d.paidAtEntry AS yifukuan, d.discount + d.discountAtEntry AS youhui,
       ifnull(d.a4, 0) - d.paid - d.paidAtEntry - d.discount - d.discountAtEntry AS nopay
FROM (SELECT h.id, h.djbh, h.djtypebh, h.djdate, h.gysdm, h.spdm, h.a1, h.a2, h.a4, h.a7, h.a8, h.a9,
             (SELECT total(p.a2) FROM t02a03 p WHERE p.djbh = h.djbh) AS paid,
             (SELECT total(p.a1) FROM t02a03 p WHERE p.djbh = h.djbh) AS discount,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a5, 0) ELSE 0 END AS paidAtEntry,
             CASE WHEN ifnull(h.kmdm, '') <> '' THEN ifnull(h.a11, 0) ELSE 0 END AS discountAtEntry
      FROM t02a01 h
      WHERE h.djtypebh IN ('101', '102')) d;

CREATE VIEW CGGL AS
SELECT * FROM PayableOpeningRows
UNION ALL
SELECT * FROM PurchaseDocumentRows;
