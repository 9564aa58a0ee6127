-- The grid configuration of every module is staged first, one row per
-- configured field, by the files *_grids*.sql (each in the order of its
-- page's grid, showindex); zy_grid_rows.sql then keeps the captions once in
-- t01a16 and writes the rows of t01a15. Columns: module class name,
-- showindex, field name, caption, flag (0 grid column, 2 page footer),
-- width, edit type (0 text, 3 check box), editable, sortable, hidden,
-- required, align, sort type.
CREATE TABLE grid_stage (
    modulename TEXT, showindex INTEGER, zdmc TEXT, caption TEXT, flag INTEGER,
    width INTEGER, edittype INTEGER, editable BOOLEAN, issort BOOLEAN,
    ishide BOOLEAN, required BOOLEAN, align TEXT, sorttype TEXT
);
