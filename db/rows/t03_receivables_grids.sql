-- Grid configuration of the receivables modules, staged as in
-- t01_grids.sql: module class name, showindex, field name, caption, flag
-- (0 grid column, 2 page footer), width, edit type (0 text, 3 check box),
-- editable, sortable, hidden, required, align, sort type.

INSERT INTO grid_stage VALUES
    -- the receivable adjustments
    ('Tp0202', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0202', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0202', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0202', 4, 'tzlx', '调整类型', 0, 90, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0202', 5, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0202', 6, 'khmc', '客户', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0202', 7, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0202', 8, 'spmc', '药品', 0, 200, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0202', 9, 'a3', '金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0202', 10, 'zymc', '销售员', 0, 80, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0202', 11, 'czymc', '操作员', 0, 80, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0202', 12, 'a4', '备注', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0202', 13, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the receipt list
    ('Tp0203', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0203', 2, 'djbh', '单据编号', 0, 150, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0203', 3, 'djdate', '单据日期', 0, 90, 0, 0, 1, 0, 0, 'left', 'date'),
    ('Tp0203', 4, 'khdm', '客户代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0203', 5, 'khmc', '客户', 0, 180, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0203', 6, 'kmmc', '收款账户', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0203', 7, 'zymc', '销售员', 0, 120, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp0203', 8, 'yh', '优惠金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0203', 9, 'je', '收款金额', 0, 90, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp0203', 10, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the items of a receipt
    ('Tp020301', 1, 'xsdjbh', '单据编号', 0, 150, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020301', 2, 'ywlx', '业务类型', 0, 90, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020301', 3, 'xsdjdate', '单据日期', 0, 90, 0, 0, 0, 0, 0, 'left', 'date'),
    ('Tp020301', 4, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020301', 5, 'ypzsl', '数量', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020301', 6, 'dj', '单价', 0, 70, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020301', 7, 'xsje', '应收金额', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020301', 8, 'wsk', '未收款', 0, 90, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp020301', 9, 'bcyh', '本次优惠', 0, 90, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020301', 10, 'bcsk', '本次收款', 0, 90, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020301', 11, 'glxsymc', '销售员', 0, 120, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp020301', 12, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text'),
    -- the salesman shares of a receipt line
    ('Tp020302', 1, 'zymc', '销售员', 0, 120, 0, 0, 0, 0, 1, 'left', 'text'),
    ('Tp020302', 2, 'a1', '分配金额', 0, 90, 0, 1, 0, 0, 1, 'right', 'float'),
    ('Tp020302', 3, 'a2', '分配优惠', 0, 90, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp020302', 4, 'cz', '操作', 0, 80, 0, 0, 0, 0, 0, 'center', 'text');
