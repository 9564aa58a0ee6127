-- The commission list counted and summed every entry of its range before
-- each page, and a page by date skipped every entry before it: on a year of
-- per-document commissions (some hundred and thirty thousand documents) the
-- count alone walked the whole year, and a page in the middle of it walked
-- half the year again.
--
-- commission_day_totals keeps, per day (the date as stored), the count of
-- the commission entries of that day, documents (t05a21) and adjustments
-- (t05a28) together, and their net commission as the list adds it: a
-- document's signed amount, an adjustment's amount raised or lowered by its
-- kind. je_low is what je leaves out of the exact sum of the amounts added
-- and taken away (each change adds its rounding error there), so that je
-- plus je_low is the day's net commission. The list adds up the days of its
-- range for its count and sum, and reads a page by date from the page's
-- first day, skipping the days before it by their counts.
--
-- The triggers of both tables keep the days: an entry added adds itself to
-- its day, one removed takes itself away, one whose date, amount or kind
-- changes does both; a day left without entries is removed.
CREATE TABLE commission_day_totals (
    day     DATETIME NOT NULL,  -- the entries' djdate
    n       INTEGER NOT NULL,   -- the entries of the day
    je      REAL NOT NULL,      -- their net commission
    je_low  REAL NOT NULL,      -- what je leaves out of it
    PRIMARY KEY (day)
) WITHOUT ROWID;

INSERT INTO commission_day_totals (day, n, je, je_low)
SELECT day, count(*), total(je), 0.0 FROM (
    SELECT djdate AS day, CASE WHEN ifnull(a1, 0) < 0 THEN 0 - abs(ifnull(a1, 0)) ELSE abs(ifnull(a1, 0)) END AS je
    FROM t05a21 WHERE djdate IS NOT NULL
    UNION ALL
    SELECT djdate, CASE WHEN tzlx = '0' THEN a1 ELSE 0 - a1 END FROM t05a28 WHERE djdate IS NOT NULL)
GROUP BY day;

-- Each change adds (day, count, amount) to its day: the amount's rounding
-- error against the day's sum goes to je_low (the sum of two numbers and
-- its error, whichever of them is the larger).
CREATE TRIGGER t05a21_commission_days_insert AFTER INSERT ON t05a21 WHEN NEW.djdate IS NOT NULL BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1,
           CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE true
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;
CREATE TRIGGER t05a21_commission_days_delete AFTER DELETE ON t05a21 WHEN OLD.djdate IS NOT NULL BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1,
           0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE true
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;
CREATE TRIGGER t05a21_commission_days_update AFTER UPDATE OF djdate, a1 ON t05a21 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1,
           0 - CASE WHEN ifnull(OLD.a1, 0) < 0 THEN 0 - abs(ifnull(OLD.a1, 0)) ELSE abs(ifnull(OLD.a1, 0)) END, 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1,
           CASE WHEN ifnull(NEW.a1, 0) < 0 THEN 0 - abs(ifnull(NEW.a1, 0)) ELSE abs(ifnull(NEW.a1, 0)) END, 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;

-- An adjustment without an amount counts, and adds nothing.
CREATE TRIGGER t05a28_commission_days_insert AFTER INSERT ON t05a28 WHEN NEW.djdate IS NOT NULL BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE true
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
END;
CREATE TRIGGER t05a28_commission_days_delete AFTER DELETE ON t05a28 WHEN OLD.djdate IS NOT NULL BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE true
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;
CREATE TRIGGER t05a28_commission_days_update AFTER UPDATE OF djdate, tzlx, a1 ON t05a28 BEGIN
    INSERT INTO commission_day_totals (day, n, je, je_low)
    SELECT OLD.djdate, -1, 0 - ifnull(CASE WHEN OLD.tzlx = '0' THEN OLD.a1 ELSE 0 - OLD.a1 END, 0.0), 0.0
        WHERE OLD.djdate IS NOT NULL
    UNION ALL
    SELECT NEW.djdate, 1, ifnull(CASE WHEN NEW.tzlx = '0' THEN NEW.a1 ELSE 0 - NEW.a1 END, 0.0), 0.0
        WHERE NEW.djdate IS NOT NULL
        ON CONFLICT (day) DO UPDATE SET n = n + excluded.n, je = je + excluded.je,
            je_low = je_low + CASE WHEN abs(je) >= abs(excluded.je) THEN (je - (je + excluded.je)) + excluded.je
                                   ELSE (excluded.je - (je + excluded.je)) + je END;
    DELETE FROM commission_day_totals WHERE day = OLD.djdate AND n <= 0;
END;
