-- The accrual and commission lines the rules generate were indexed by their
-- whole key (a GUID of 36 characters, unique): 54 MB each on a five-year
-- book of a million lines each. Two things look a line up by its key: the
-- rule engine, which changes or deletes the lines a save moves, now does
-- so by the row id it read them with; and the rebuild of the expense rows
-- of a day's marked lines, which now reads each marked document's lines
-- once by its number (the index by document) and keeps those of the marked
-- keys, where it looked every marked line up by its key.
--
-- The key was unique only by the index: every line the program writes
-- takes a new GUID, and nothing reads or writes a line on the promise that
-- its key is the only one of it.
DROP INDEX t05a13_mxguid;
DROP INDEX t05a22_mxguid;
