-- The expense detail's count and sum of whole months, kept beside the
-- stored expense rows: a year of a busy book lists two million rows, too
-- many to count again for every page. Per month and per code of each column
-- the detail orders by name (entity 'khdm', 'spdm' or 'zydm'): the number of
-- rows the detail lists (an amount, a document and a date) and their
-- amounts' sum je with what the sum leaves out (je_low). A code is kept as
-- the rows hold it, its case and NULL included, so that the counts place a
-- page as counting the rows does. A rebuild of the expense rows takes
-- again the month's totals of the codes whose rows it changed; from this
-- version on it may be a day's (the family 'expenses' of
-- analysis_totals_stale marks the days a change fell on, 'yyyy-mm-dd').
CREATE TABLE expense_code_totals (
    months  TEXT NOT NULL,
    entity  TEXT NOT NULL,
    code,
    n       INTEGER NOT NULL,
    je      REAL NOT NULL,
    je_low  REAL NOT NULL
);
CREATE INDEX expense_code_totals_months ON expense_code_totals (entity, months, code, n, je, je_low);

-- Each month's counts and sums from the stored rows, then what each sum
-- leaves out, read along the index led by the code.
INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
SELECT months, 'khdm', code, count(*), total(je), 0.0
FROM (SELECT substr(djdate, 1, 7) AS months, khdm COLLATE BINARY AS code, je FROM expense_rows
      WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> '')
GROUP BY months, code;
INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
SELECT months, 'spdm', code, count(*), total(je), 0.0
FROM (SELECT substr(djdate, 1, 7) AS months, spdm COLLATE BINARY AS code, je FROM expense_rows
      WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> '')
GROUP BY months, code;
INSERT INTO expense_code_totals (months, entity, code, n, je, je_low)
SELECT months, 'zydm', code, count(*), total(je), 0.0
FROM (SELECT substr(djdate, 1, 7) AS months, zydm COLLATE BINARY AS code, je FROM expense_rows
      WHERE je <> 0 AND djbh <> '' AND ifnull(djdate, '') <> '')
GROUP BY months, code;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.khdm = t.code AND r.khdm = t.code COLLATE BINARY AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'khdm' AND t.code IS NOT NULL;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.khdm IS NULL AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'khdm' AND t.code IS NULL;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.spdm = t.code AND r.spdm = t.code COLLATE BINARY AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'spdm' AND t.code IS NOT NULL;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.spdm IS NULL AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'spdm' AND t.code IS NULL;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.zydm = t.code AND r.zydm = t.code COLLATE BINARY AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'zydm' AND t.code IS NOT NULL;
UPDATE expense_code_totals AS t SET je_low = (
    SELECT total(v) FROM (
        SELECT r.je AS v FROM expense_rows r
        WHERE r.zydm IS NULL AND r.djdate >= t.months AND r.djdate < t.months || '~'
          AND substr(r.djdate, 1, 7) = t.months AND r.je <> 0 AND r.djbh <> '' AND ifnull(r.djdate, '') <> ''
        UNION ALL SELECT -t.je))
WHERE t.entity = 'zydm' AND t.code IS NULL;
