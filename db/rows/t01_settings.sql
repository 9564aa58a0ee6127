-- Settings. Rows load in id order.
-- Group "0", system settings: the display settings (shown tip, decimals of
-- money, numbers and percentages, page size) and the rows the settings page
-- updates in place (these must exist; nothing inserts them later). The
-- installation identifier, the start date and the failed-login counter are
-- added when first written.
INSERT INTO t01a11 (a1, a2, a3) VALUES
    ('0', 'isshowtip',                  'false'),
    ('0', 'money',                      '2'),
    ('0', 'number',                     '0'),
    ('0', 'pagecount',                  '20'),
    ('0', 'percent',                    '2'),
    ('0', 'InitDBPassWord',             ''),
    ('0', 'IsUsedInitDBPassWord',       'false'),
    ('0', 'IsUsedErrorTimeToDestoryDB', 'false'),
    ('0', 'ErrorTimeToDestoryDB',       ''),
    ('0', 'IsBindMail',                 'false');

-- Group "1", the defaults the settings page offers to restore, and the
-- number of months of sales over which expenses are allocated.
INSERT INTO t01a11 (a1, a2, a3) VALUES
    ('1', 'isshowtip',  'false'),
    ('1', 'money',      '2'),
    ('1', 'number',     '0'),
    ('1', 'pagecount',  '20'),
    ('1', 'percent',    '2'),
    ('1', 'countmonth', '3');

-- Group "2", the mail account of mailed backups (values encrypted once set).
INSERT INTO t01a11 (a1, a2, a3) VALUES
    ('2', 'MailUser',     ''),
    ('2', 'MailPassWord', ''),
    ('2', 'MailAddress',  '');
