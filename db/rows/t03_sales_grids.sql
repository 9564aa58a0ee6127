-- Grid configuration of the sales modules, staged as in t01_grids.sql:
-- module class name, showindex, field name, caption, flag (0 grid column,
-- 2 page footer), width, edit type (0 text, 3 check box), editable,
-- sortable, hidden, required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the lines of a sales document
    ('Tp020101', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp020101', 4, 'a1', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020101', 5, 'a2', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020101', 6, 'je', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020101', 7, 'a3', '开票标志', 0, 50, 3, 1, 0, 1, 0, 'center', 'text'),
    ('Tp020101', 8, 'dp', '带票', 0, 50, 0, 0, 0, 0, 0, 'center', 'text'),
    ('Tp020101', 9, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 10, 'kpdwmc', '开票单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020101', 11, 'a4', '开票数量', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020101', 12, 'a5', '开票单价', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020101', 13, 'kpje', '开票金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020101', 14, 'a6', '税率', 0, 60, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020101', 15, 'xsydm', '销售员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 16, 'xsy', '销售员', 0, 80, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020101', 17, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp020101', 18, 'djflag', '单据标志', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 19, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020101', 20, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the sales list
    ('Tp0201', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0201', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0201', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0201', 4, 'djtypebh', '单据类型代码', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0201', 5, 'xslx', '销售类型', 0, 80, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0201', 6, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0201', 7, 'khmc', '客户', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0201', 8, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0201', 9, 'a2', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 10, 'dj', '均价', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 11, 'a3', '金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 12, 'ysk', '已收款', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 13, 'yh', '优惠', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 14, 'wsk', '未收款', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 15, 'a4', '带票', 0, 50, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0201', 16, 'a5', '开票金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0201', 17, 'zymc', '销售员', 0, 80, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0201', 18, 'a7', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0201', 19, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the lines of a sales return
    ('Tp020102', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020102', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020102', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp020102', 4, 'a1', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020102', 5, 'a2', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020102', 6, 'thje', '退货金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020102', 7, 'a3', '带票', 0, 50, 3, 1, 0, 0, 0, 'center', 'text'),
    ('Tp020102', 8, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020102', 9, 'kpdwmc', '开票单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020102', 10, 'a4', '开票数量', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020102', 11, 'a5', '开票单价', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020102', 12, 'tpje', '开票金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020102', 13, 'a6', '税率', 0, 60, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020102', 14, 'xsydm', '销售员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020102', 15, 'xsy', '销售员', 0, 80, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020102', 16, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp020102', 17, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp020102', 18, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the sales rebate list
    ('Tp0204', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0204', 2, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0204', 3, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0204', 4, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0204', 5, 'khmc', '客户', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0204', 6, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0204', 7, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0204', 8, 'fhsl', '数量', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp0204', 9, 'fhdj', '单价', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp0204', 10, 'fhje', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp0204', 11, 'fxje', '返利金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp0204', 12, 'fkzh', '付款账户', 0, 100, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0204', 13, 'ckkhdm', '仓库代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0204', 14, 'ckmc', '仓库', 0, 120, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0204', 15, 'bz', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text');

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
