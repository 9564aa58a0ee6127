-- The delivered chart of accounts. Codes and keys are fixed: the module SQL
-- and the reports name these accounts by bh, and several by kmdm:
--   1     total assets            2     total liabilities
--   1001  cash                    2002  taxes payable
--   1006  fixed assets            2003  accrual payables (one sub-account
--   5     equity                        per rule account is added below it)
--   5001  paid-in capital         2004  wages payable
--   3002001 invoicing fee (the expense account of invoicing costs)
-- 1002 takes the bank accounts and 1005 the staff loans as sub-accounts.
-- The lower-cased a4 of the accounts directly under 3 and 4 are the column
-- keys of the profit reports (xscb, jyfy, ytfy, yysj, xssr, flsr, qtsr) and
-- must stay distinct. The rebate sub-accounts 4002001..4002004 take goods
-- and cash rebates for reaching a target, then all other goods and cash
-- rebates. isLeaf is the number of children; 2 starts with exactly four.
-- Delivered accounts: a6 0 (not made by the user), a13 1, a17 1, enabled,
-- opening balance 0. Rows go in in tree order, which id keeps.
INSERT INTO t01a08 (kmdm, bh, parent, level, isLeaf, a3, a4, a6, a13, a16, a17, zt) VALUES
    ('d6e409e7-f30c-447e-98b4-225cedf610b3', '1',       '0',    0, 6, '资产',         'ZC',     0, 1, 0, 1, 1),
    ('95d1fe1b-bf54-4fcf-8e2c-b86f2042645e', '1001',    '1',    1, 0, '现金',         'XJ',     0, 1, 0, 1, 1),
    ('84E8C02C-6386-4DF3-A6F6-F38E81600984', '1002',    '1',    1, 0, '银行存款',     'YHCK',   0, 1, 0, 1, 1),
    ('F70E1A93-501A-4364-BFEF-4D7E9EA488B4', '1003',    '1',    1, 0, '库存商品',     'KCSP',   0, 1, 0, 1, 1),
    ('23414A6C-9D35-46B9-90D6-70C921878928', '1004',    '1',    1, 0, '应收账款',     'YSZK',   0, 1, 0, 1, 1),
    ('EF6F3B6B-6A00-4871-817C-7265E2F318F1', '1005',    '1',    1, 0, '职员借款',     'ZYJK',   0, 1, 0, 1, 1),
    ('ab58848d-3bb9-4252-a1a8-241356f7240b', '1006',    '1',    1, 0, '固定资产',     'GDZC',   0, 1, 0, 1, 1),
    ('15013912-f6ec-4771-a5a0-5fd5b65e6f0c', '2',       '0',    0, 4, '负债',         'FZ',     0, 1, 0, 1, 1),
    ('660B4AD2-1866-4885-A885-C14888BA111B', '2001',    '2',    1, 0, '应付账款',     'YFZK',   0, 1, 0, 1, 1),
    ('2bb72cfa-b47e-4491-bc31-27ce48ddfae6', '2002',    '2',    1, 0, '应交税金',     'YJSJ',   0, 1, 0, 1, 1),
    ('907a952f-64de-4951-b87f-c4f003914024', '2003',    '2',    1, 0, '应付预提款',   'YFYTK',  0, 1, 0, 1, 1),
    ('4cf9c517-28a6-4c1c-8b39-d9fa9fc42359', '2004',    '2',    1, 0, '应付工资',     'YFGZ',   0, 1, 0, 1, 1),
    ('61F844EC-3E4B-48C3-80E1-A1DF0D913786', '3',       '0',    0, 4, '费用',         'FY',     0, 1, 0, 1, 1),
    ('7FB99A63-D70D-4ED3-9AA3-115673C60AD8', '3001',    '3',    1, 0, '销售成本',     'XSCB',   0, 1, 0, 1, 1),
    ('59DCAAFF-4340-47E1-A847-3EAAB98DA017', '3002',    '3',    1, 5, '经营费用',     'JYFY',   0, 1, 0, 1, 1),
    ('6f2b8d0d-a020-402d-a781-9331d409f175', '3002001', '3002', 2, 0, '开票费用',     'KPFY',   0, 1, 0, 1, 1),
    ('C3BCC2E6-FE6A-4606-BE3B-287E06FCBB06', '3002002', '3002', 2, 0, '优惠金额',     'YHJE',   0, 1, 0, 1, 1),
    ('DC44A7EA-333E-405D-9F26-5A81842DE87A', '3002003', '3002', 2, 0, '损溢金额',     'SYJE',   0, 1, 0, 1, 1),
    ('D60B604F-E8AF-447A-93CA-2896F2EECEA0', '3002004', '3002', 2, 0, '赠送金额',     'ZSJE',   0, 1, 0, 1, 1),
    ('B9EEF89C-56B8-4A05-8FB5-5F28F2EE31B9', '3002005', '3002', 2, 0, '工资金额',     'GZJE',   0, 1, 0, 1, 1),
    ('62474D65-CA46-48E3-87BB-ED4E627EE152', '3003',    '3',    1, 0, '预提费用',     'YTFY',   0, 1, 0, 1, 1),
    ('D8013C7D-CE0D-4F5C-A76E-244398B88F3A', '3004',    '3',    1, 0, '营业税金',     'YYSJ',   0, 1, 0, 1, 1),
    ('4938518A-F6B7-4632-8338-77F9900D72F5', '4',       '0',    0, 3, '收入',         'SR',     0, 1, 0, 1, 1),
    ('1848AF49-9E74-44FC-8DD0-53B2CBB42DDA', '4001',    '4',    1, 0, '销售收入',     'XSSR',   0, 1, 0, 1, 1),
    ('FAC355FF-8F4D-4A84-96AA-05620DFE6B2A', '4002',    '4',    1, 4, '返利收入',     'FLSR',   0, 1, 0, 1, 1),
    ('D15C7A25-8D40-4037-8EBD-26970DF5C08B', '4002001', '4002', 2, 0, '任务达成返货', 'RWDCFH', 0, 1, 0, 1, 1),
    ('AE3DAF61-9B13-4519-981A-B4A915DDECEA', '4002002', '4002', 2, 0, '任务达成返现', 'RWDCFX', 0, 1, 0, 1, 1),
    ('82BFBC97-004E-4F61-B362-38FB2A803331', '4002003', '4002', 2, 0, '其他返货',     'QTFH',   0, 1, 0, 1, 1),
    ('47B76E61-E79D-4737-8B8A-4D4707336672', '4002004', '4002', 2, 0, '其他返现',     'QTFX',   0, 1, 0, 1, 1),
    ('444027AD-1899-4E4C-ABC4-B2AE15FE3DA1', '4003',    '4',    1, 0, '其他收入',     'QTSR',   0, 1, 0, 1, 1),
    ('3ca171e9-a34a-4344-ad55-002dd9e9303e', '5',       '0',    0, 2, '所有者权益',   'SYZQY',  0, 1, 0, 1, 1),
    ('1858d807-490f-4800-8e45-744a5df9306c', '5001',    '5',    1, 0, '实收资本',     'SSZB',   0, 1, 0, 1, 1),
    ('807C5994-D09B-49F9-84CE-2F2C37B34079', '5002',    '5',    1, 0, '未分配利润',   'WFPLR',  0, 1, 0, 1, 1);
