-- Grid configuration of the invoice modules, staged as in t01_grids.sql:
-- module class name, showindex, field name, caption, flag (0 grid column,
-- 2 page footer), width, edit type (0 text, 3 check box), editable,
-- sortable, hidden, required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);

INSERT INTO grid_stage VALUES
    -- the lines of an input invoice
    ('Tp040101', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040101', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040101', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp040101', 4, 'sl', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp040101', 5, 'a2', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp040101', 6, 'je', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp040101', 7, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040101', 8, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the input invoice list
    ('Tp0401', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0401', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0401', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0401', 4, 'fpbh', '发票编号', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0401', 5, 'fprq', '开票日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0401', 6, 'gysdm', '供应商代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0401', 7, 'gysmc', '供应商', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0401', 8, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0401', 9, 'kpdwmc', '开票单位', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0401', 10, 'a1', '发票金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0401', 11, 'zt', '状态', 0, 60, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0401', 12, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the input invoices of a deduction
    ('Tp040102', 1, 'cz', '选择', 0, 40, 3, 1, 0, 0, 0, 'center', 'text'),
    ('Tp040102', 2, 'djbh', '单据编号', 0, 150, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040102', 3, 'fpbh', '发票编号', 0, 120, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp040102', 4, 'fprq', '开票日期', 0, 90, 0, 0, 0, 0, 0, 'left', 'date'),
    ('Tp040102', 5, 'gysdm', '供应商代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040102', 6, 'gysmc', '供应商', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp040102', 7, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040102', 8, 'kpdwmc', '开票单位', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp040102', 9, 'a1', '发票金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp040102', 10, 'dksl', '抵扣税率', 0, 70, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp040102', 11, 'je', '抵扣税额', 0, 90, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp040102', 12, 'dkdate', '抵扣日期', 0, 90, 0, 1, 0, 0, 0, 'left', 'date'),
    ('Tp040102', 13, 'zt', '是否抵扣', 0, 60, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the lines of an output invoice
    ('Tp040202', 1, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040202', 2, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040202', 3, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp040202', 4, 'sl', '数量', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp040202', 5, 'dj', '单价', 0, 70, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp040202', 6, 'je', '金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp040202', 7, 'flag', '状态', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp040202', 8, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the output invoice list
    ('Tp0402', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0402', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0402', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0402', 4, 'fpbh', '发票编号', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0402', 5, 'kpdwdm', '开票单位代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0402', 6, 'kpdwmc', '开票单位', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0402', 7, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0402', 8, 'khmc', '客户', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0402', 9, 'a1', '发票金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0402', 10, 'zt', '状态', 0, 60, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0402', 11, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text');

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
