-- Indexes of the tax ledger: the output invoices and tax payments of one
-- invoicing unit over a date range, as the ledger reads them through the
-- view ReceiptInvoice0414 (views_tax.sql).
CREATE INDEX t04a11_kpdwdm_djdate ON t04a11 (kpdwdm, djdate);
CREATE INDEX t04a15_kpdwdm_djdate ON t04a15 (kpdwdm, djdate);
-- The deductions of a range of days, as the ledger dates them (the day of
-- the deduction), for the ledger's days outside its stored months and for
-- the rebuild of a month's tax totals.
CREATE INDEX t04a03_day ON t04a03 (substr(dkdate, 1, 10));
