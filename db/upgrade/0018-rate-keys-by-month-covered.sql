-- A rebuild of one month's profit rate keys reads the month's rows of a
-- kind to compare them with the new ones. The index on (kind, months) did
-- not hold the keys, so the reader went through the covering index on the
-- keys instead, every row of the kind (some 35 ms a kind on a five-year
-- book, for a month that has a few thousand). It now holds them.
DROP INDEX profit_rate_months_months;
CREATE INDEX profit_rate_months_months ON profit_rate_months (kind, months, khdm, spdm, k);
