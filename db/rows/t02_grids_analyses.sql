-- Grid configuration of the purchase trend and the purchase same-period
-- comparison, staged as in t02_grids.sql: module class name, showindex,
-- field name, caption, flag (0 grid column, 2 page footer), width, edit type
-- (0 text, 3 check box), editable, sortable, hidden, required, align, sort
-- type. Only the fixed columns: the period columns follow the request.

INSERT INTO grid_stage VALUES
    -- the purchase trend: a data row and its ratio row per supplier or product
    ('Tp0115', 1, 'xh', '序号', 0, 40, 0, 0, 0, 0, 0, 'right', 'int'),
    ('Tp0115', 2, 'id', '行号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0115', 3, 'gysmc', '供应商', 0, 180, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0115', 4, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 0, 'left', 'text'),
    -- the purchase same-period comparison: a row per entity and year
    ('Tp0116', 1, 'xh', '序号', 0, 40, 0, 0, 0, 0, 0, 'right', 'int'),
    ('Tp0116', 2, 'pxxh', '行号', 0, 40, 0, 0, 0, 1, 0, 'right', 'int'),
    ('Tp0116', 3, 'gysdm', '供应商代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0116', 4, 'gysmc', '供应商', 0, 180, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0116', 5, 'spdm', '药品代码', 0, 80, 0, 0, 0, 1, 0, 'left', 'text'),
    ('Tp0116', 6, 'spmc', '药品', 0, 200, 0, 0, 0, 0, 0, 'left', 'text'),
    ('Tp0116', 7, 'years', '年份', 0, 70, 0, 0, 0, 0, 0, 'center', 'text');
