-- The monthly unit costs read along their month carry the closing quantity
-- as well. A cost run from a changed month reads every product's closing
-- of the month before it and every stored cell of the months it writes:
-- with the quantity in the index those reads are one stretch of it each,
-- where the index without it sent each row to a page of the table of its
-- own (slower than walking the whole table). The look-ups by product and
-- month that read the cost alone are served as before.
CREATE INDEX t01a29_month_closings ON t01a29 (months, spdm, cb, jysl);
DROP INDEX t01a29_month_costs;

-- The planner's fixed figures for the index (see the step that added the
-- one it replaces): one row for a product and month, as for the unique one.
ANALYZE sqlite_master;
DELETE FROM sqlite_stat1 WHERE tbl = 't01a29' AND idx = 't01a29_month_costs';
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('t01a29', 't01a29_month_closings', '365000 5000 1 1 1');
ANALYZE sqlite_master;
