-- Document types: code, name, document-number prefix and whether the type
-- moves stock (lx "0"). A number reads prefix-yyyymmdd-counter.
-- The purchase types (101 to 104) carry "CG" in their prefix and no other
-- type does: the supplier payments tell a purchase document from a payable
-- opening entry by it. Only the commission adjustment begins with "TCTZD".
INSERT INTO t01a24 (djtypebh, djname, djbhhead, lx) VALUES
    ('001',  '库存期初',       'KCQC',  '0'),
    ('002',  '应收期初',       'YSQC',  '1'),
    ('003',  '应付期初',       'YFQC',  '1'),
    ('101',  '采购单',         'CGD',   '0'),
    ('102',  '采购退货单',     'CGTH',  '0'),
    ('103',  '采购返货单',     'CGFH',  '0'),
    ('104',  '采购返现单',     'CGFX',  '1'),
    ('201',  '终端销售单',     'ZDXS',  '0'),
    ('202',  '配送销售单',     'PSXS',  '0'),
    ('203',  '销售退货单',     'XSTH',  '0'),
    ('301',  '应收款增加',     'YSZJ',  '1'),
    ('302',  '应收款减少',     'YSJS',  '1'),
    ('401',  '流向单',         'LXD',   '1'),
    ('501',  '收款单',         'SKD',   '1'),
    ('601',  '移库单',         'YKD',   '0'),
    ('602',  '配送移库单',     'PSYK',  '0'),
    ('701',  '报损单',         'BSD',   '0'),
    ('702',  '报溢单',         'BYD',   '0'),
    ('703',  '赠送单',         'ZSD',   '0'),
    ('801',  '进项发票',       'JXFP',  '1'),
    ('802',  '销项发票',       'XXFP',  '1'),
    ('803',  '税金支付单',     'SJZF',  '1'),
    ('901',  '费用支出单',     'FYZC',  '1'),
    ('902',  '资金转账单',     'ZJZZ',  '1'),
    ('903',  '其他收入单',     'QTSR',  '1'),
    ('904',  '会计凭证',       'KJPZ',  '1'),
    ('1001', '预提单',         'YTD',   '1'),
    ('1002', '预提支付单',     'YTZF',  '1'),
    ('1003', '预提结余转账单', 'YTJZ',  '1'),
    ('1101', '工资表',         'GZB',   '1'),
    ('1102', '工资支付单',     'GZZF',  '1'),
    ('1103', '提成单',         'TCD',   '1'),
    ('1104', '提成调整单',     'TCTZD', '1');
