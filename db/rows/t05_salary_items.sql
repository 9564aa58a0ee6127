-- Salary items delivered with the book: the commission item, an addition
-- whose amounts the salary table takes from the month's commission
-- documents instead of from typing. Pages and reports name it by its key.
INSERT INTO t05a23 (lmguid, lm, lb, zt, showindex) VALUES
    ('c2d8aaed-f7bb-4b3e-90ae-1aff05077215', '提成', '0', 1, 1);
