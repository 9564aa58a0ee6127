-- Rights of the administrator (the t01a12 row that cannot be deleted).
-- This file runs after the rows of every area, so that each module whose
-- grid is configured gets one rights row: every configured field with 1,
-- and the actions that new operators lose (t01a33) with 1, so that the copy
-- a new operator receives turns exactly those to 0. The password hash and
-- the wrapped key of the operator list are withheld (0) from every page.
-- A module that already has a rights row is left alone.
WITH RECURSIVE
    closed(modulename, name, rest) AS (
        SELECT modulename, '', replace(a1, ' ', ',') || ',' FROM t01a33
        UNION ALL
        SELECT modulename, substr(rest, 1, instr(rest, ',') - 1), substr(rest, instr(rest, ',') + 1)
        FROM closed WHERE rest <> ''
    ),
    members(modulename, name, granted) AS (
        SELECT modulename, zdmc, 1 FROM t01a15
        UNION SELECT modulename, name, 1 FROM closed WHERE name <> ''
        UNION SELECT 'TCzywh', 'a4', 0
        UNION SELECT 'TCzywh', 'a11', 0
    )
INSERT INTO t01a13 (czydm, a4, a2, a3)
    SELECT o.czydm, m.modulename, 1,
           '{' || group_concat('"' || m.name || '":' || m.granted, ',') || '}'
    FROM members m, t01a12 o
    WHERE o.a6 = 0
      AND NOT EXISTS (SELECT 1 FROM t01a13 r WHERE r.czydm = o.czydm AND r.a4 = m.modulename)
    GROUP BY o.czydm, m.modulename
    ORDER BY m.modulename;
