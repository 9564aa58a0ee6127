-- The fund report and the fund detail read the stored money day totals of
-- a period by date and account, every column of each row but its count.
-- Keyed by date and account alone, each row found was then looked up in
-- the table, twice for the detail (the stored sums and what they leave
-- out); the index now carries what they read. Within a date and account
-- its entries stay in the order the rebuild writes the rows (type, then
-- money account), so the sums are added in the same order as before.
DROP INDEX money_day_totals_djdate;
CREATE INDEX money_day_totals_djdate ON money_day_totals (djdate, bh, djtypebh, kmdm, inc, dec, inc_low, dec_low);
