-- The administrator: not deletable (a6 0), active, not hidden. The set-up
-- wizard fills in the name, login name, password hash and wrapped key; the
-- initialisation keeps the row and its rights. Its rights rows are made
-- once every module's grid is configured (zz_admin_rights.sql).
INSERT INTO t01a12 (czydm, a3, a5, a6, zt) VALUES
    ('2F472676-61F3-4B17-A139-87A55D9829FB', 'admin', 0, 0, 1);

-- Actions a newly created operator does not get from the rights copied
-- from its creator: managing operators and changing the system settings.
INSERT INTO t01a33 (modulename, a1) VALUES
    ('TCzywh', 'Add,Edit,Delete,DoOthers'),
    ('TXtsz',  'Add,Edit,DoOthers');
