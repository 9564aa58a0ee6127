-- Grid configuration of the simple profit analyses (by customer, drug and
-- salesman), staged as in t02_grids.sql: module class name, showindex,
-- field name, caption, flag (0 grid column), width, edit type, editable,
-- sortable, hidden, required, align, sort type. The detailed modes build
-- theirs from the chart of accounts.

INSERT INTO grid_stage VALUES
    ('Tp051401', 1, 'xh', '序号', 0, 40, 0, 0, 1, 1, 0, 'left', 'text'),
    ('Tp051401', 2, 'khmc', '客户', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp051401', 3, 'khdm', '客户代码', 0, 0, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp051401', 4, 'srje', '收入', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051401', 5, 'zcje', '支出', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051401', 6, 'lrje', '利润', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051401', 7, 'szbl', '比例', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051403', 1, 'spmc', '药品', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp051403', 2, 'spdm', '药品代码', 0, 0, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp051403', 3, 'srje', '收入', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051403', 4, 'zcje', '支出', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051403', 5, 'lrje', '利润', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051403', 6, 'szbl', '比例', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051405', 1, 'zymc', '职员', 0, 100, 0, 0, 1, 0, 0, 'left', 'text'),
    ('Tp051405', 2, 'zydm', '职员代码', 0, 0, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp051405', 3, 'srje', '收入', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051405', 4, 'zcje', '支出', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051405', 5, 'lrje', '利润', 0, 100, 0, 0, 1, 0, 0, 'right', 'float'),
    ('Tp051405', 6, 'szbl', '比例', 0, 100, 0, 0, 1, 0, 0, 'right', 'float');
