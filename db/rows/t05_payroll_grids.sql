-- Grid configuration of the payroll pages, staged as in t01_grids.sql:
-- module class name, showindex, field name, caption, flag (0 grid column),
-- width, edit type (0 text, 3 check box), editable, sortable, hidden,
-- required, align, sort type. The salary table builds its grid from the
-- salary items itself.

INSERT INTO grid_stage VALUES
    -- the salary items
    ('Tp050802', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp050802', 2, 'lmguid', '项目代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp050802', 3, 'lm', '工资项目', 0, 150, 0, 1, 0, 0, 1, 'left', 'text'),
    ('Tp050802', 4, 'lb', '类别', 0, 80, 0, 1, 0, 0, 1, 'left', 'text'),
    ('Tp050802', 5, 'zt', '启用', 0, 50, 3, 0, 0, 0, 0, 'center', 'text'),
    ('Tp050802', 6, 'flag', '标志', 0, 50, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp050802', 7, 'showindex', '顺序', 0, 50, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp050802', 8, 'sxbz', '顺序标志', 0, 50, 0, 0, 0, 1, 0, 'left', 'text'),
    -- the salary payment
    ('Tp050803', 1, 'bmdm', '部门代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp050803', 2, 'bmmc', '部门', 0, 120, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp050803', 3, 'zydm', '职员代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp050803', 4, 'zymc', '姓名', 0, 100, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp050803', 5, 'yfhj', '应付工资', 0, 100, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp050803', 6, 'sfgz', '实发工资', 0, 100, 0, 1, 0, 0, 0, 'right', 'float'),
    ('Tp050803', 7, 'ye', '余额', 0, 100, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp050803', 8, 'cz', '操作', 0, 60, 0, 0, 0, 0, 0, 'center', 'text'),
    ('Tp050803', 9, 'flag', '标志', 0, 40, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp050803', 10, 'mxguid', '明细代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    -- the salary ledger
    ('Tp051801', 1, 'id', '序号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp051801', 2, 'djbh', '单据编号', 0, 140, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp051801', 3, 'djdate', '日期', 0, 90, 0, 0, 0, 0, 0, 'left', 'date'),
    ('Tp051801', 4, 'djname', '单据类型', 0, 100, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp051801', 5, 'yfje', '应付金额', 0, 100, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp051801', 6, 'sfje', '实付金额', 0, 100, 0, 0, 0, 0, 0, 'right', 'float'),
    ('Tp051801', 7, 'yuje', '余额', 0, 100, 0, 0, 0, 0, 0, 'right', 'float');
