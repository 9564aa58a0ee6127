-- The triggers that mark stale months, days and products write their mark
-- and let a mark already there stand (ON CONFLICT DO NOTHING) instead of
-- first asking whether it is there (NOT IN / NOT EXISTS over the marks
-- table). The marks are the same; the question cost a subquery on every row
-- a statement wrote, even when there was nothing to mark (a line written
-- before its head), and it was the larger part of a document line's insert.
-- The upsert form holds whatever conflict action the statement that fires
-- the trigger names (an upsert's DO UPDATE imposes ABORT on the triggers'
-- plain conflict actions).
DROP TRIGGER t01a08_totals_delete;
CREATE TRIGGER t01a08_totals_delete AFTER DELETE ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a08_totals_recode;
CREATE TRIGGER t01a08_totals_recode AFTER UPDATE OF kmdm, bh, glkm ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a08_totals_opening;
CREATE TRIGGER t01a08_totals_opening AFTER UPDATE OF a16, isLeaf, level ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a07_totals_insert;
CREATE TRIGGER t01a07_totals_insert AFTER INSERT ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm = NEW.kpdwdm) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a07_totals_update;
CREATE TRIGGER t01a07_totals_update AFTER UPDATE OF kpdwdm, a10 ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm IN (OLD.kpdwdm, NEW.kpdwdm)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a07_totals_delete;
CREATE TRIGGER t01a07_totals_delete AFTER DELETE ON t01a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(djdate, 1, 7) AS m FROM t04a01 WHERE kpdwdm = OLD.kpdwdm) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a10_totals_insert;
CREATE TRIGGER t05a10_totals_insert AFTER INSERT ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = NEW.gzguid
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE NEW.gzguid IN (oldgzguid, newgzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid = NEW.gzguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a10_totals_update;
CREATE TRIGGER t05a10_totals_update AFTER UPDATE OF gzguid, kmdm, ytdx, jsrdm ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid IN (OLD.gzguid, NEW.gzguid)
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE oldgzguid IN (OLD.gzguid, NEW.gzguid) OR newgzguid IN (OLD.gzguid, NEW.gzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid IN (OLD.gzguid, NEW.gzguid)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a10_totals_delete;
CREATE TRIGGER t05a10_totals_delete AFTER DELETE ON t05a10 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = OLD.gzguid
    UNION SELECT substr(djdate, 1, 7) FROM t05a17 WHERE OLD.gzguid IN (oldgzguid, newgzguid)
    UNION SELECT '1900-01' FROM t05a16 WHERE gzguid = OLD.gzguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a16_totals_insert;
CREATE TRIGGER t05a16_totals_insert AFTER INSERT ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a16_totals_update;
CREATE TRIGGER t05a16_totals_update AFTER UPDATE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a16_totals_delete;
CREATE TRIGGER t05a16_totals_delete AFTER DELETE ON t05a16 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a24_totals_rename;
CREATE TRIGGER t01a24_totals_rename AFTER UPDATE OF djtypebh, djname ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a24_totals_delete;
CREATE TRIGGER t01a24_totals_delete AFTER DELETE ON t01a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '*' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a23_totals_insert;
CREATE TRIGGER t05a23_totals_insert AFTER INSERT ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = NEW.lmguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a23_totals_update;
CREATE TRIGGER t05a23_totals_update AFTER UPDATE OF lmguid, lb ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid IN (OLD.lmguid, NEW.lmguid)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a23_totals_delete;
CREATE TRIGGER t05a23_totals_delete AFTER DELETE ON t05a23 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = OLD.lmguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a24_totals_insert;
CREATE TRIGGER t05a24_totals_insert AFTER INSERT ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a24_totals_update;
CREATE TRIGGER t05a24_totals_update AFTER UPDATE OF gzmonth, djbh, djtypebh ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a24_totals_delete;
CREATE TRIGGER t05a24_totals_delete AFTER DELETE ON t05a24 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.gzmonth, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a25_totals_insert;
CREATE TRIGGER t05a25_totals_insert AFTER INSERT ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a25_totals_update;
CREATE TRIGGER t05a25_totals_update AFTER UPDATE OF djbh, mxguid, zydm, lmguid, a1 ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a25_totals_delete;
CREATE TRIGGER t05a25_totals_delete AFTER DELETE ON t05a25 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_expense_insert;
CREATE TRIGGER t01a18_expense_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.jldm) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_expense_update;
CREATE TRIGGER t01a18_expense_update AFTER UPDATE OF jldm, spdm, zydm ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.jldm, NEW.jldm)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_expense_delete;
CREATE TRIGGER t01a18_expense_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.jldm) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_receivables_insert;
CREATE TRIGGER t01a18_receivables_insert AFTER INSERT ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_receivables_update;
CREATE TRIGGER t01a18_receivables_update AFTER UPDATE OF khdm, a4, a5 ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a18_receivables_delete;
CREATE TRIGGER t01a18_receivables_delete AFTER DELETE ON t01a18 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a34_payroll_insert;
CREATE TRIGGER t01a34_payroll_insert AFTER INSERT ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a34_payroll_update;
CREATE TRIGGER t01a34_payroll_update AFTER UPDATE OF zydm, a1 ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a34_payroll_delete;
CREATE TRIGGER t01a34_payroll_delete AFTER DELETE ON t01a34 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a29_payroll_insert;
CREATE TRIGGER t05a29_payroll_insert AFTER INSERT ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a29_payroll_update;
CREATE TRIGGER t05a29_payroll_update AFTER UPDATE OF gzguid, a1 ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a29_payroll_delete;
CREATE TRIGGER t05a29_payroll_delete AFTER DELETE ON t05a29 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a19_payroll_insert;
CREATE TRIGGER t05a19_payroll_insert AFTER INSERT ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND EXISTS (SELECT 1 FROM t05a29 WHERE gzguid = NEW.gzguid) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a19_payroll_update;
CREATE TRIGGER t05a19_payroll_update AFTER UPDATE OF gzguid, jsrdm ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a19_payroll_delete;
CREATE TRIGGER t05a19_payroll_delete AFTER DELETE ON t05a19 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL AND EXISTS (SELECT 1 FROM t05a29 WHERE gzguid = OLD.gzguid) ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a09_profit_insert;
CREATE TRIGGER t03a09_profit_insert AFTER INSERT ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.psdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a09_profit_update;
CREATE TRIGGER t03a09_profit_update AFTER UPDATE OF djbh, psdate, khdm, lx, a1, a2, zydm ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m UNION SELECT substr(NEW.psdate, 1, 7)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a09_profit_delete;
CREATE TRIGGER t03a09_profit_delete AFTER DELETE ON t03a09 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.psdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a08_profit_insert;
CREATE TRIGGER t03a08_profit_insert AFTER INSERT ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a08_profit_update;
CREATE TRIGGER t03a08_profit_update AFTER UPDATE OF djbh, khdm, spdm ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a08_profit_delete;
CREATE TRIGGER t03a08_profit_delete AFTER DELETE ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_purchases_insert;
CREATE TRIGGER t02a01_purchases_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_purchases_update;
CREATE TRIGGER t02a01_purchases_update AFTER UPDATE OF djdate, djbh, djtypebh, gysdm ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_purchases_delete;
CREATE TRIGGER t02a01_purchases_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_purchases_insert;
CREATE TRIGGER t02a02_purchases_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_purchases_update;
CREATE TRIGGER t02a02_purchases_update AFTER UPDATE OF djbh, spdm, a1, a2 ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_purchases_delete;
CREATE TRIGGER t02a02_purchases_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'purchases', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a08_pure_totals_type;
CREATE TRIGGER t03a08_pure_totals_type AFTER UPDATE OF djtypebh, djdate ON t03a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT DISTINCT substr(psdate, 1, 7) AS m FROM t03a09 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_boxlots_insert;
CREATE TRIGGER t02a01_boxlots_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_boxlots_update;
CREATE TRIGGER t02a01_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_boxlots_delete;
CREATE TRIGGER t02a01_boxlots_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_boxlots_insert;
CREATE TRIGGER t02a02_boxlots_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_boxlots_update;
CREATE TRIGGER t02a02_boxlots_update AFTER UPDATE OF djbh, a1 ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_boxlots_delete;
CREATE TRIGGER t02a02_boxlots_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a10_boxlots_insert;
CREATE TRIGGER t03a10_boxlots_insert AFTER INSERT ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a10_boxlots_update;
CREATE TRIGGER t03a10_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, outckdm ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a10_boxlots_delete;
CREATE TRIGGER t03a10_boxlots_delete AFTER DELETE ON t03a10 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a11_boxlots_insert;
CREATE TRIGGER t03a11_boxlots_insert AFTER INSERT ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a11_boxlots_update;
CREATE TRIGGER t03a11_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a11_boxlots_delete;
CREATE TRIGGER t03a11_boxlots_delete AFTER DELETE ON t03a11 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a10 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_boxlots_insert;
CREATE TRIGGER t03a01_boxlots_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_boxlots_update;
CREATE TRIGGER t03a01_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckkhdm ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_boxlots_delete;
CREATE TRIGGER t03a01_boxlots_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_boxlots_insert;
CREATE TRIGGER t03a02_boxlots_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_boxlots_update;
CREATE TRIGGER t03a02_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_boxlots_delete;
CREATE TRIGGER t03a02_boxlots_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_boxlots_insert;
CREATE TRIGGER t03a12_boxlots_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_boxlots_update;
CREATE TRIGGER t03a12_boxlots_update AFTER UPDATE OF djdate, djbh, djtypebh, ckdm ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(NEW.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_boxlots_delete;
CREATE TRIGGER t03a12_boxlots_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT substr(OLD.djdate, 1, 7) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_boxlots_insert;
CREATE TRIGGER t03a13_boxlots_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_boxlots_update;
CREATE TRIGGER t03a13_boxlots_update AFTER UPDATE OF djbh, a1 ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_boxlots_delete;
CREATE TRIGGER t03a13_boxlots_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO analysis_totals_stale (family, months) SELECT 'boxlots', m FROM (SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a11_tax_insert;
CREATE TRIGGER t04a11_tax_insert AFTER INSERT ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a11_tax_update;
CREATE TRIGGER t04a11_tax_update AFTER UPDATE OF djdate, djtypebh, kpdwdm, a1, kpsl ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a11_tax_delete;
CREATE TRIGGER t04a11_tax_delete AFTER DELETE ON t04a11 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_tax_insert;
CREATE TRIGGER t04a01_tax_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh = NEW.djbh AND dkdate <> '') WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_tax_delete;
CREATE TRIGGER t04a01_tax_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh = OLD.djbh AND dkdate <> '') WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a03_tax_insert;
CREATE TRIGGER t04a03_tax_insert AFTER INSERT ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') AS m WHERE NEW.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh = NEW.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a03_tax_update;
CREATE TRIGGER t04a03_tax_update AFTER UPDATE OF djbh, dkdate, a2 ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> ''
                   UNION SELECT max(substr(NEW.dkdate, 1, 7), '1900-01') WHERE NEW.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh IN (OLD.djbh, NEW.djbh))
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a03_tax_delete;
CREATE TRIGGER t04a03_tax_delete AFTER DELETE ON t04a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT max(substr(OLD.dkdate, 1, 7), '1900-01') AS m WHERE OLD.dkdate <> ''
                   UNION SELECT max(substr(djdate, 1, 7), '1900-01') FROM t04a01 WHERE djbh = OLD.djbh)
    WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a08_totals_insert;
CREATE TRIGGER t01a08_totals_insert AFTER INSERT ON t01a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT '1900-01' AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (
        SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = NEW.glkm
        UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid
              JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = NEW.glkm
        UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid)
              WHERE g.kmdm = NEW.glkm)
    WHERE ifnull(NEW.glkm, '') <> '' AND substr(NEW.bh, 1, 4) = '2003'
      AND m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a29_totals_insert;
CREATE TRIGGER t01a29_totals_insert AFTER INSERT ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm) SELECT f, substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE NEW.months IS NOT NULL AND NEW.spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a29_totals_update;
CREATE TRIGGER t01a29_totals_update AFTER UPDATE OF spdm, months, cb ON t01a29
WHEN OLD.cb IS NOT NEW.cb OR OLD.spdm IS NOT NEW.spdm OR OLD.months IS NOT NEW.months BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm) SELECT DISTINCT f, m, sp FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit'), (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m, OLD.spdm AS sp UNION SELECT substr(NEW.months, 1, 4) || '-' || substr(NEW.months, 5, 2), NEW.spdm) WHERE m IS NOT NULL AND sp IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t01a29_totals_delete;
CREATE TRIGGER t01a29_totals_delete AFTER DELETE ON t01a29 BEGIN
    INSERT INTO month_costs_stale (months) SELECT m FROM (SELECT substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO cost_stale_products (family, months, spdm) SELECT f, substr(OLD.months, 1, 4) || '-' || substr(OLD.months, 5, 2), OLD.spdm FROM (SELECT 'sales' AS f UNION ALL SELECT 'profit') WHERE OLD.months IS NOT NULL AND OLD.spdm IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_expense_delete;
CREATE TRIGGER t02a01_expense_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_expense_insert;
CREATE TRIGGER t02a01_expense_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_expense_update;
CREATE TRIGGER t02a01_expense_update AFTER UPDATE OF djbh, spdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(p.fkdate, 1, 10) AS m FROM t02a03 p WHERE p.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_totals_delete;
CREATE TRIGGER t02a01_totals_delete AFTER DELETE ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_totals_insert;
CREATE TRIGGER t02a01_totals_insert AFTER INSERT ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a01_totals_update;
CREATE TRIGGER t02a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, spdm, zydm, a4, a5, a11, kmdm ON t02a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_profit_update;
CREATE TRIGGER t02a02_profit_update AFTER UPDATE OF spdm ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_delete;
CREATE TRIGGER t02a02_totals_delete AFTER DELETE ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_insert;
CREATE TRIGGER t02a02_totals_insert AFTER INSERT ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a02_totals_update;
CREATE TRIGGER t02a02_totals_update AFTER UPDATE OF djbh, a1, a2, a3, a4, a5, a7, a8 ON t02a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t02a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_delete;
CREATE TRIGGER t02a03_totals_delete AFTER DELETE ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_insert;
CREATE TRIGGER t02a03_totals_insert AFTER INSERT ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t02a03_totals_update;
CREATE TRIGGER t02a03_totals_update AFTER UPDATE OF fkdate, djbh, mxguid, zydm, a1, a2, kmdm ON t02a03 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.fkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_profit_update;
CREATE TRIGGER t03a01_profit_update AFTER UPDATE OF khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m UNION SELECT substr(NEW.djdate, 1, 10)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_receivables_delete;
CREATE TRIGGER t03a01_receivables_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_receivables_insert;
CREATE TRIGGER t03a01_receivables_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_receivables_update;
CREATE TRIGGER t03a01_receivables_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(OLD.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(nullif(NEW.sfkdate, ''), 1, 7), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_totals_delete;
CREATE TRIGGER t03a01_totals_delete AFTER DELETE ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_totals_insert;
CREATE TRIGGER t03a01_totals_insert AFTER INSERT ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a01_totals_update;
CREATE TRIGGER t03a01_totals_update AFTER UPDATE OF djdate, sfkdate, djbh, djtypebh, a4, a6, kmdm ON t03a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.sfkdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_expense_delete;
CREATE TRIGGER t03a02_expense_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_expense_insert;
CREATE TRIGGER t03a02_expense_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_expense_update;
CREATE TRIGGER t03a02_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_profit_update;
CREATE TRIGGER t03a02_profit_update AFTER UPDATE OF a3, zydm ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_receivables_delete;
CREATE TRIGGER t03a02_receivables_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_receivables_insert;
CREATE TRIGGER t03a02_receivables_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_receivables_update;
CREATE TRIGGER t03a02_receivables_update AFTER UPDATE OF djbh, a1, a2 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a01 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_totals_delete;
CREATE TRIGGER t03a02_totals_delete AFTER DELETE ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_totals_insert;
CREATE TRIGGER t03a02_totals_insert AFTER INSERT ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a02_totals_update;
CREATE TRIGGER t03a02_totals_update AFTER UPDATE OF djbh, spdm, a1, a2, a4, a5, a6 ON t03a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_receivables_delete;
CREATE TRIGGER t03a04_receivables_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_receivables_insert;
CREATE TRIGGER t03a04_receivables_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_receivables_update;
CREATE TRIGGER t03a04_receivables_update AFTER UPDATE OF djdate, djbh, khdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_totals_delete;
CREATE TRIGGER t03a04_totals_delete AFTER DELETE ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_totals_insert;
CREATE TRIGGER t03a04_totals_insert AFTER INSERT ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a04_totals_update;
CREATE TRIGGER t03a04_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, khdm, kmdm ON t03a04 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_receivables_delete;
CREATE TRIGGER t03a05_receivables_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_receivables_insert;
CREATE TRIGGER t03a05_receivables_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_receivables_update;
CREATE TRIGGER t03a05_receivables_update AFTER UPDATE OF djbh, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(djdate, 1, 10), '1900-01') AS m FROM t03a04 WHERE djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_totals_delete;
CREATE TRIGGER t03a05_totals_delete AFTER DELETE ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_totals_insert;
CREATE TRIGGER t03a05_totals_insert AFTER INSERT ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a05_totals_update;
CREATE TRIGGER t03a05_totals_update AFTER UPDATE OF djbh, mxguid, xsmxguid, a2, a3 ON t03a05 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a04 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_expense_delete;
CREATE TRIGGER t03a07_expense_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = OLD.mxguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_expense_insert;
CREATE TRIGGER t03a07_expense_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = NEW.mxguid) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_expense_update;
CREATE TRIGGER t03a07_expense_update AFTER UPDATE OF mxguid, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(r.djdate, 1, 10) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid IN (OLD.mxguid, NEW.mxguid)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_profit_update;
CREATE TRIGGER t03a07_profit_update AFTER UPDATE OF khdm, spdm, zydm ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m UNION SELECT substr(NEW.djdate, 1, 10)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_receivables_delete;
CREATE TRIGGER t03a07_receivables_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_receivables_insert;
CREATE TRIGGER t03a07_receivables_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_receivables_update;
CREATE TRIGGER t03a07_receivables_update AFTER UPDATE OF djdate, djtypebh, khdm, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_totals_delete;
CREATE TRIGGER t03a07_totals_delete AFTER DELETE ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_totals_insert;
CREATE TRIGGER t03a07_totals_insert AFTER INSERT ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a07_totals_update;
CREATE TRIGGER t03a07_totals_update AFTER UPDATE OF djdate, a1, a3 ON t03a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_totals_delete;
CREATE TRIGGER t03a12_totals_delete AFTER DELETE ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_totals_insert;
CREATE TRIGGER t03a12_totals_insert AFTER INSERT ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a12_totals_update;
CREATE TRIGGER t03a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh ON t03a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_totals_delete;
CREATE TRIGGER t03a13_totals_delete AFTER DELETE ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_totals_insert;
CREATE TRIGGER t03a13_totals_insert AFTER INSERT ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t03a13_totals_update;
CREATE TRIGGER t03a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a1, a2 ON t03a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t03a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_tax_update;
CREATE TRIGGER t04a01_tax_update AFTER UPDATE OF djbh, djtypebh, djdate, kpdwdm, fpbh, a1 ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(OLD.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT max(substr(dkdate, 1, 7), '1900-01') AS m FROM t04a03 WHERE djbh IN (OLD.djbh, NEW.djbh) AND dkdate <> '') WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_totals_delete;
CREATE TRIGGER t04a01_totals_delete AFTER DELETE ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_totals_insert;
CREATE TRIGGER t04a01_totals_insert AFTER INSERT ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a01_totals_update;
CREATE TRIGGER t04a01_totals_update AFTER UPDATE OF djdate, djbh, kpdwdm, sfzjgp ON t04a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a02_totals_delete;
CREATE TRIGGER t04a02_totals_delete AFTER DELETE ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a02_totals_insert;
CREATE TRIGGER t04a02_totals_insert AFTER INSERT ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a02_totals_update;
CREATE TRIGGER t04a02_totals_update AFTER UPDATE OF djbh, a1, a2 ON t04a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t04a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a15_tax_update;
CREATE TRIGGER t04a15_tax_update AFTER UPDATE OF kpdwdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT max(substr(NEW.djdate, 1, 10), '1900-01') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a15_totals_delete;
CREATE TRIGGER t04a15_totals_delete AFTER DELETE ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a15_totals_insert;
CREATE TRIGGER t04a15_totals_insert AFTER INSERT ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t04a15_totals_update;
CREATE TRIGGER t04a15_totals_update AFTER UPDATE OF djdate, a1, kmdm ON t04a15 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a01_totals_delete;
CREATE TRIGGER t05a01_totals_delete AFTER DELETE ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a01_totals_insert;
CREATE TRIGGER t05a01_totals_insert AFTER INSERT ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a01_totals_update;
CREATE TRIGGER t05a01_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a01 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a02_totals_delete;
CREATE TRIGGER t05a02_totals_delete AFTER DELETE ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a02_totals_insert;
CREATE TRIGGER t05a02_totals_insert AFTER INSERT ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a02_totals_update;
CREATE TRIGGER t05a02_totals_update AFTER UPDATE OF djbh, mxguid, kmdm, zydm, a1 ON t05a02 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a03_totals_delete;
CREATE TRIGGER t05a03_totals_delete AFTER DELETE ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a03_totals_insert;
CREATE TRIGGER t05a03_totals_insert AFTER INSERT ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a03_totals_update;
CREATE TRIGGER t05a03_totals_update AFTER UPDATE OF djbh, mxguid, zbmxguid, khdm, spdm, a1 ON t05a03 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a01 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a05_totals_delete;
CREATE TRIGGER t05a05_totals_delete AFTER DELETE ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a05_totals_insert;
CREATE TRIGGER t05a05_totals_insert AFTER INSERT ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a05_totals_update;
CREATE TRIGGER t05a05_totals_update AFTER UPDATE OF djdate, a1, inkmdm, outkmdm ON t05a05 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a06_totals_delete;
CREATE TRIGGER t05a06_totals_delete AFTER DELETE ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a06_totals_insert;
CREATE TRIGGER t05a06_totals_insert AFTER INSERT ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a06_totals_update;
CREATE TRIGGER t05a06_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a06 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a07_profit_update;
CREATE TRIGGER t05a07_profit_update AFTER UPDATE OF dwdm, spdm, zydm ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a07_totals_delete;
CREATE TRIGGER t05a07_totals_delete AFTER DELETE ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a07_totals_insert;
CREATE TRIGGER t05a07_totals_insert AFTER INSERT ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a07_totals_update;
CREATE TRIGGER t05a07_totals_update AFTER UPDATE OF djbh, kmdm, a1 ON t05a07 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a06 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a08_totals_delete;
CREATE TRIGGER t05a08_totals_delete AFTER DELETE ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a08_totals_insert;
CREATE TRIGGER t05a08_totals_insert AFTER INSERT ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a08_totals_update;
CREATE TRIGGER t05a08_totals_update AFTER UPDATE OF djdate, djbh ON t05a08 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a09_totals_delete;
CREATE TRIGGER t05a09_totals_delete AFTER DELETE ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a09_totals_insert;
CREATE TRIGGER t05a09_totals_insert AFTER INSERT ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a09_totals_update;
CREATE TRIGGER t05a09_totals_update AFTER UPDATE OF djbh, kmdm, a1, a2 ON t05a09 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a08 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_delete;
CREATE TRIGGER t05a12_totals_delete AFTER DELETE ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_insert;
CREATE TRIGGER t05a12_totals_insert AFTER INSERT ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a12_totals_update;
CREATE TRIGGER t05a12_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm, ytdx, jsrdm ON t05a12 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a13_totals_delete;
CREATE TRIGGER t05a13_totals_delete AFTER DELETE ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a13_totals_insert;
CREATE TRIGGER t05a13_totals_insert AFTER INSERT ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a13_totals_update;
CREATE TRIGGER t05a13_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, zydm, a4 ON t05a13 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a12 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a14_totals_delete;
CREATE TRIGGER t05a14_totals_delete AFTER DELETE ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a14_totals_insert;
CREATE TRIGGER t05a14_totals_insert AFTER INSERT ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a14_totals_update;
CREATE TRIGGER t05a14_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, kmdm ON t05a14 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a15_totals_delete;
CREATE TRIGGER t05a15_totals_delete AFTER DELETE ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a15_totals_insert;
CREATE TRIGGER t05a15_totals_insert AFTER INSERT ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a15_totals_update;
CREATE TRIGGER t05a15_totals_update AFTER UPDATE OF djbh, gzguid, a1 ON t05a15 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a14 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a17_totals_delete;
CREATE TRIGGER t05a17_totals_delete AFTER DELETE ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a17_totals_insert;
CREATE TRIGGER t05a17_totals_insert AFTER INSERT ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a17_totals_update;
CREATE TRIGGER t05a17_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, a1, oldgzguid, newgzguid ON t05a17 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a21_totals_delete;
CREATE TRIGGER t05a21_totals_delete AFTER DELETE ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a21_totals_insert;
CREATE TRIGGER t05a21_totals_insert AFTER INSERT ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a21_totals_update;
CREATE TRIGGER t05a21_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, jsrdm ON t05a21 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(OLD.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT date(substr(NEW.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a22_totals_delete;
CREATE TRIGGER t05a22_totals_delete AFTER DELETE ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a22_totals_insert;
CREATE TRIGGER t05a22_totals_insert AFTER INSERT ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a22_totals_update;
CREATE TRIGGER t05a22_totals_update AFTER UPDATE OF djbh, mxguid, khdm, spdm, a4 ON t05a22 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m FROM t05a21 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a26_totals_delete;
CREATE TRIGGER t05a26_totals_delete AFTER DELETE ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a26_totals_insert;
CREATE TRIGGER t05a26_totals_insert AFTER INSERT ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a26_totals_update;
CREATE TRIGGER t05a26_totals_update AFTER UPDATE OF djdate, djbh, kmdm ON t05a26 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a27_payroll_update;
CREATE TRIGGER t05a27_payroll_update AFTER UPDATE OF zydm ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT DISTINCT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh IN (OLD.djbh, NEW.djbh)) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a27_totals_delete;
CREATE TRIGGER t05a27_totals_delete AFTER DELETE ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a27_totals_insert;
CREATE TRIGGER t05a27_totals_insert AFTER INSERT ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a27_totals_update;
CREATE TRIGGER t05a27_totals_update AFTER UPDATE OF djbh, a1 ON t05a27 BEGIN
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = OLD.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months)
    SELECT m FROM (SELECT substr(h.djdate, 1, 10) AS m FROM t05a26 h WHERE h.djbh = NEW.djbh) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a28_totals_delete;
CREATE TRIGGER t05a28_totals_delete AFTER DELETE ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a28_totals_insert;
CREATE TRIGGER t05a28_totals_insert AFTER INSERT ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
DROP TRIGGER t05a28_totals_update;
CREATE TRIGGER t05a28_totals_update AFTER UPDATE OF djdate, djbh, djtypebh, zydm, tzlx, a1 ON t05a28 BEGIN
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(OLD.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO month_totals_stale (months) SELECT m FROM (SELECT substr(NEW.djdate, 1, 10) AS m) WHERE m IS NOT NULL ON CONFLICT DO NOTHING;
END;
