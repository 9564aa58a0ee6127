-- Grid configuration of the stock modules, staged as in t01_grids.sql:
-- module class name, showindex, field name, caption, flag (0 grid column,
-- 2 page footer), width, edit type (0 text, 3 check box), editable,
-- sortable, hidden, required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the lines of a stock transfer
    ('Tp030201', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030201', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030201', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp030201', 4, 'a1', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp030201', 5, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp030201', 6, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030201', 7, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the stock transfer list
    ('Tp0302', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0302', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0302', 4, 'yklxdm', '移库类型代码', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0302', 5, 'yklxmc', '移库类型', 0, 80, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 6, 'outckdm', '移出仓库代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0302', 7, 'outckmc', '移出仓库', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 8, 'inckkhdm', '移入仓库或客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0302', 9, 'inckkhmc', '移入仓库或客户', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 10, 'spdms', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0302', 11, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 12, 'a1', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0302', 13, 'zymc', '经手人', 0, 80, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0302', 14, 'bz', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0302', 15, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the lines of a loss
    ('Tp030301', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030301', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030301', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp030301', 4, 'sl', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp030301', 5, 'dj', '成本单价', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp030301', 6, 'je', '成本金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp030301', 7, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030301', 8, 'khmc', '客户', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp030301', 9, 'mxzydm', '职员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030301', 10, 'mxzymc', '职员', 0, 80, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp030301', 11, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030301', 12, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the lines of an overflow
    ('Tp030302', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030302', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030302', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp030302', 4, 'sl', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp030302', 5, 'dj', '成本单价', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp030302', 6, 'je', '成本金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp030302', 7, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp030302', 8, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the loss and overflow list
    ('Tp0303', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0303', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0303', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0303', 4, 'djtypebh', '单据类型', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0303', 5, 'ckmc', '仓库', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0303', 6, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0303', 7, 'sl', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0303', 8, 'je', '金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0303', 9, 'khmc', '客户', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0303', 10, 'zymc', '职员', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0303', 11, 'a4', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0303', 12, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- box and lot numbers
    ('Tp0301', 1, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0301', 2, 'djlx', '单据类型代码', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0301', 3, 'lxmc', '单据类型', 0, 90, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0301', 4, 'zbmxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0301', 5, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0301', 6, 'wldwmc', '往来单位', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0301', 7, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0301', 8, 'ckmc', '仓库', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0301', 9, 'rksl', '入库数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0301', 10, 'cksl', '出库数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0301', 11, 'glsl', '未关联数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0301', 12, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the stock ledger of a product
    ('Tp031201', 1, 'djdate', '单据日期', 0, 90, 0, 0, 0, 0, 0, 'left', 'date'),
    ('Tp031201', 2, 'djname', '单据类型', 0, 90, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp031201', 3, 'djbh', '单据编号', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp031201', 4, 'wldwmc', '往来单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp031201', 5, 'ckmc', '仓库', 0, 120, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp031201', 6, 'sl', '数量', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp031201', 7, 'dj', '单价', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp031201', 8, 'je', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float');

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
