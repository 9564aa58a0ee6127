-- Indexes of the tax ledger: the output invoices and tax payments of one
-- invoicing unit over a date range, as the ledger reads them through the
-- view ReceiptInvoice0414 (views_tax.sql).
CREATE INDEX t04a11_kpdwdm_djdate ON t04a11 (kpdwdm, djdate);
CREATE INDEX t04a15_kpdwdm_djdate ON t04a15 (kpdwdm, djdate);
