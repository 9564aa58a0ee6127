-- Grid configuration of the purchase modules, staged as in t01_grids.sql:
-- module class name, showindex, field name, caption, flag (0 grid column,
-- 2 page footer), width, edit type (0 text, 3 check box), editable,
-- sortable, hidden, required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the purchase list
    ('Tp0101', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0101', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0101', 3, 'djtypebh', '单据类型', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0101', 4, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0101', 5, 'gysdm', '供应商代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0101', 6, 'gysmc', '供应商', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0101', 7, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0101', 8, 'a2', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 9, 'a4', '金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 10, 'a7', '带票', 0, 50, 3, 0, 1, 0, 0, 'center', 'text'),
    ('Tp0101', 11, 'a8', '开票金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 12, 'yifukuan', '已付款', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 13, 'youhui', '优惠', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 14, 'nopay', '未付款', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0101', 15, 'a9', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0101', 16, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the lines of a purchase receipt
    ('Tp010101', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp010101', 2, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010101', 3, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010101', 4, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp010101', 5, 'a1', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp010101', 6, 'a2', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp010101', 7, 'sunmoney', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp010101', 8, 'daipiao', '带票', 0, 50, 0, 0, 0, 0, 0, 'center', 'text'),
    ('Tp010101', 9, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010101', 10, 'kpdwmc', '开票单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp010101', 11, 'a4', '开票数量', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010101', 12, 'a5', '开票单价', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010101', 13, 'a6', '开票金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp010101', 14, 'a8', '税率', 0, 60, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010101', 15, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp010101', 16, 'zt', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010101', 17, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text');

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
