-- Grid configuration of the purchase returns, supplier payments, rebate
-- list and return line list, staged as in t02_grids.sql: module class name,
-- showindex, field name, caption, flag (0 grid column, 2 page footer), width,
-- edit type (0 text, 3 check box), editable, sortable, hidden, required,
-- align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the lines of a purchase return
    ('Tp010102', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp010102', 2, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010102', 3, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010102', 4, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp010102', 5, 'b1', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp010102', 6, 'b2', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp010102', 7, 'b3', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp010102', 8, 'a3', '带票', 0, 50, 3, 1, 0, 0, 0, 'center', 'text'),
    ('Tp010102', 9, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010102', 10, 'kpdwmc', '开票单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp010102', 11, 'tpsl', '开票数量', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010102', 12, 'tpdj', '开票单价', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010102', 13, 'tpje', '开票金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp010102', 14, 'fpsl', '税率', 0, 60, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010102', 15, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp010102', 16, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'int'),
    ('Tp010102', 17, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the payments of a purchase document
    ('Tp010103', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp010103', 2, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010103', 3, 'kmdm', '账户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010103', 4, 'd1', '付款账户', 0, 150, 0, 1, 0, 0, 1, 'left', 'text'),
    ('Tp010103', 5, 'a2', '付款金额', 0, 90, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp010103', 6, 'a1', '优惠', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp010103', 7, 'fkdate', '付款日期', 0, 90, 0, 1, 0, 0, 0, 'left', 'date'),
    ('Tp010103', 8, 'zydm', '经手人代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010103', 9, 'e1', '经手人', 0, 90, 0, 1, 0, 0, 0, 'left', 'text'),
    ('Tp010103', 10, 'a3', '备注', 0, 150, 0, 1, 0, 0, 0, 'left', 'text'),
    ('Tp010103', 11, 'editable', '可修改', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp010103', 12, 'zt', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'int'),
    ('Tp010103', 13, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the rebate list
    ('Tp0102', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0102', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 3, 'djtypebh', '单据类型', 0, 60, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp0102', 4, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0102', 5, 'gysmc', '供应商', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 6, 'ypmc', '药品', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 7, 'fhsl', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0102', 8, 'fhdj', '单价', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0102', 9, 'fhje', '返货金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0102', 10, 'fxje', '返现金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0102', 11, 'fkzh', '账户', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 12, 'ckmc', '仓库', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 13, 'a7', '返利项目', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0102', 14, 'glsl', '已关联数量', 0, 70, 0, 0, 0, 1, 0, 'right', 'float'),
    ('Tp0102', 15, 'bz', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0102', 16, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the purchase return lines
    ('Tp011302', 1, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp011302', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp011302', 3, 'gysdm', '供应商代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp011302', 4, 'gysmc', '供应商', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp011302', 5, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp011302', 6, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp011302', 7, 'sl', '数量', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp011302', 8, 'dj', '单价', 0, 70, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp011302', 9, 'je', '金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float');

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
