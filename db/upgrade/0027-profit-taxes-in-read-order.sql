-- The profit analyses read the stored taxes of one entity and rate kind
-- over a period's months, every column of each row. Through an index of
-- the entity, the kind and the month alone, each row was then sought in
-- the table, among the rows of the month's other entities and kinds: over
-- the whole book a million seeks, on more table pages than the
-- connection's cache holds. The index now holds the rows whole, in the
-- order the analyses read them, and a read takes them from it alone.
DROP INDEX profit_tax_month_totals_kind;
CREATE INDEX profit_tax_month_totals_kind ON profit_tax_month_totals (entity, kind, months, code, pskhdm, spdm, je,
                                                                      je_low);
