-- Grid configuration of the accrual and commission rule lists, staged as in
-- t01_grids.sql: module class name, showindex, field name, caption, flag (0
-- grid column), width, edit type (0 text, 3 check box), editable, sortable,
-- hidden, required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the accrual rule list
    ('Tp0506', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0506', 2, 'gzguid', '规则代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 3, 'gzname', '规则名称', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 4, 'fykmdm', '费用科目代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 5, 'fykmmc', '费用科目', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 6, 'jsrdm', '经手人代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 7, 'jsrmc', '经手人', 0, 90, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 8, 'dx', '预提对象', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 9, 'ytfs', '预提方式', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 10, 'slje', '按数量金额', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 11, 'ytsj', '预提时间', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0506', 12, 'celj', '超额累进', 0, 60, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0506', 13, 'sdate', '开始日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0506', 14, 'edate', '结束日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0506', 15, 'zt', '启用', 0, 50, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0506', 16, 'ytgz', '预提规则', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 17, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 18, 'khmc', '客户', 0, 120, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 19, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 20, 'spmc', '药品', 0, 120, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 21, 'zydm', '业务员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 22, 'zymc', '业务员', 0, 90, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0506', 23, 'a1', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0506', 24, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the commission rule list
    ('Tp0509', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0509', 2, 'gzguid', '规则代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 3, 'gzname', '规则名称', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 4, 'jsrdm', '经手人代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 5, 'jsrmc', '经手人', 0, 90, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 6, 'dx', '提成对象', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 7, 'ytfs', '提成方式', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 8, 'slje', '按数量金额', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 9, 'ytsj', '提成时间', 0, 70, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0509', 10, 'celj', '超额累进', 0, 60, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0509', 11, 'sdate', '开始日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0509', 12, 'edate', '结束日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0509', 13, 'zt', '启用', 0, 50, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0509', 14, 'gz', '提成规则', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 15, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 16, 'khmc', '客户', 0, 120, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 17, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 18, 'spmc', '药品', 0, 120, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 19, 'zydm', '业务员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 20, 'zymc', '业务员', 0, 90, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0509', 21, 'a1', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0509', 22, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text');

INSERT INTO t01a16 (a1)
    SELECT caption FROM grid_stage
    WHERE caption NOT IN (SELECT a1 FROM t01a16)
    GROUP BY caption ORDER BY MIN(rowid);

INSERT INTO t01a15 (modulename, zdmc, xsmcid, flag, width, edittype, editable,
                    issort, ishide, required, align, sorttype, showindex)
    SELECT s.modulename, s.zdmc, (SELECT MIN(c.id) FROM t01a16 c WHERE c.a1 = s.caption),
           s.flag, s.width, s.edittype, s.editable, s.issort, s.ishide, s.required,
           s.align, s.sorttype, s.showindex
    FROM grid_stage s ORDER BY s.rowid;

DROP TABLE grid_stage;
