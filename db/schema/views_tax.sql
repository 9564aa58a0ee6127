-- Stored queries of the invoices and taxes. They follow the tables (this
-- file sorts after them) and use plain SQLite only.

------------------------------------------------------------------ tax ledger
-- One row per tax movement of an invoicing unit (kpdwdm), the rows the tax
-- ledger of a unit lists and balances:
--  - an output invoice (802) the unit issued: the invoice amount (fpje) and
--    its output tax (xxsj), the amount x the output-tax rate applied
--    (kpsl), which raise the tax still to pay;
--  - an input-tax deduction of an input invoice addressed to the unit
--    (t04a03 of a t04a01 invoice), dated on the day of the deduction, typed
--    801 as the invoice (on the invoice's date when the deduction has no
--    day): the invoice's number and amount and the tax deducted (dkje),
--    which lowers the tax still to pay;
--  - a tax payment (803) for the unit: the tax paid (yjsj), which lowers it.
-- Tax adjustments (tzsj) are 0: no module writes any (t04a16 holds none).
-- qcsj is each row's net effect, xxsj + tzsj - dkje - yjsj, so that the sum
-- of qcsj before a day is the tax still to pay on that day. bz is the
-- document's remark as stored (encrypted).
--
-- djname is the kind's name as the document types (t01a24) name output
-- invoices and tax payments, written out: a lookup per row would cost a
-- fifth of a year's ledger.
--
-- A deduction whose invoice is gone (deleted from the invoice list) has no
-- unit and is not a movement of any ledger. An invoice's status is not
-- looked at: every output invoice stored counts.
--
-- Each kind of movement is a view of its own, so that a reader summing one
-- column over a range (the ledger's opening) reads only what that needs; the
-- deductions are read apart by whether they have a day, so that each half
-- finds its rows along an index: the dated ones by their invoices' unit,
-- the rare ones without a day by that missing day.
CREATE VIEW TaxOutputRows AS
SELECT o.djdate, o.djtypebh, '销项发票' AS djname,
       o.fpbh, ifnull(o.a1, 0) AS fpje, ifnull(o.a1, 0) * ifnull(o.kpsl, 0) AS xxsj, 0.0 AS dkje, 0.0 AS tzsj,
       0.0 AS yjsj, ifnull(o.a1, 0) * ifnull(o.kpsl, 0) AS qcsj, o.a2 AS bz, o.djbh, o.kpdwdm
FROM t04a11 o
WHERE o.djtypebh = '802';

CREATE VIEW TaxDatedDeductionRows AS
SELECT substr(d.dkdate, 1, 10) AS djdate, i.djtypebh, '进项抵扣' AS djname, i.fpbh, ifnull(i.a1, 0) AS fpje,
       0.0 AS xxsj, ifnull(d.a2, 0) AS dkje, 0.0 AS tzsj, 0.0 AS yjsj, 0.0 - ifnull(d.a2, 0) AS qcsj, i.a2 AS bz,
       i.djbh, i.kpdwdm
FROM t04a03 d
JOIN t04a01 i ON i.djbh = d.djbh AND i.djtypebh = '801'
WHERE d.dkdate <> '';

-- CROSS JOIN: the deductions without a day come first, found by that.
CREATE VIEW TaxUndatedDeductionRows AS
SELECT substr(i.djdate, 1, 10) AS djdate, i.djtypebh, '进项抵扣' AS djname, i.fpbh, ifnull(i.a1, 0) AS fpje,
       0.0 AS xxsj, ifnull(d.a2, 0) AS dkje, 0.0 AS tzsj, 0.0 AS yjsj, 0.0 - ifnull(d.a2, 0) AS qcsj, i.a2 AS bz,
       i.djbh, i.kpdwdm
FROM t04a03 d
CROSS JOIN t04a01 i ON i.djbh = d.djbh AND i.djtypebh = '801'
WHERE d.dkdate IS NULL OR d.dkdate = '';

CREATE VIEW TaxPaymentRows AS
SELECT p.djdate, p.djtypebh, '税金支付单' AS djname, '' AS fpbh, 0.0 AS fpje, 0.0 AS xxsj, 0.0 AS dkje,
       0.0 AS tzsj, ifnull(p.a1, 0) AS yjsj, 0.0 - ifnull(p.a1, 0) AS qcsj, p.a2 AS bz, p.djbh, p.kpdwdm
FROM t04a15 p;

CREATE VIEW ReceiptInvoice0414 AS
SELECT * FROM TaxOutputRows
UNION ALL
SELECT * FROM TaxDatedDeductionRows
UNION ALL
SELECT * FROM TaxUndatedDeductionRows
UNION ALL
SELECT * FROM TaxPaymentRows;
