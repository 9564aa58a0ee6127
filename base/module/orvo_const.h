// The catalogue of the book's tables and the lists the modules share: which
// text columns of each kind of row are stored encrypted, which tables are
// searched before a base-data record may be deleted, which column the sort
// index orders by, which modules a new operator may not use, and the keys of
// the preset rows of the delivered database. Pure data, alive for the whole
// process.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// ------------------------------------------------------------ table catalogue
// The system's own name of each table, in table order.
inline constexpr std::string_view TBL_GYSXX = "t01a01";       // suppliers
inline constexpr std::string_view TBL_KHXX = "t01a02";        // customers
inline constexpr std::string_view TBL_SPXX = "t01a03";        // products
inline constexpr std::string_view TBL_SPDWXX = "t01a04";      // units of measure
inline constexpr std::string_view TBL_DEPXX = "t01a05";       // departments
inline constexpr std::string_view TBL_ZYXX = "t01a06";        // employees
inline constexpr std::string_view TBL_KPDWXX = "t01a07";      // invoicing units
inline constexpr std::string_view TBL_KJKMXX = "t01a08";      // chart of accounts
inline constexpr std::string_view TBL_CKXX = "t01a09";        // warehouses
inline constexpr std::string_view TBL_GSXX = "t01a10";        // company information
inline constexpr std::string_view TBL_XTSZXX = "t01a11";      // settings
inline constexpr std::string_view TBL_CZYXX = "t01a12";       // operators
inline constexpr std::string_view TBL_CZYQXXX = "t01a13";     // operator rights
inline constexpr std::string_view TBL_XTGNXX = "t01a14";      // function list
inline constexpr std::string_view TBL_LPZXX = "t01a15";       // grid columns
inline constexpr std::string_view TBL_LMCXX = "t01a16";       // grid captions
inline constexpr std::string_view TBL_YSQCXX = "t01a18";      // receivable openings
inline constexpr std::string_view TBL_YFQCXX = "t01a19";      // payable openings
inline constexpr std::string_view TBL_KCQCXX = "t01a20";      // stock openings
inline constexpr std::string_view TBL_LBXX = "t01a21";        // categories
inline constexpr std::string_view TBL_PXSYXX = "t01a22";      // sort index
inline constexpr std::string_view TBL_DJBHSYXX = "t01a23";    // document-number counters
inline constexpr std::string_view TBL_DJLXXX = "t01a24";      // document types
inline constexpr std::string_view TBL_XHPHXX = "t01a25";      // box and lot links
inline constexpr std::string_view TBL_PHXX = "t01a26";        // lot numbers
inline constexpr std::string_view TBL_XNKCQC = "t01a27";      // distributor opening stock
inline constexpr std::string_view TBL_GZQC = "t01a34";        // salary openings
inline constexpr std::string_view TBL_CGMKZBXX = "t02a01";    // purchase document heads
inline constexpr std::string_view TBL_CGMKMXXX = "t02a02";    // purchase lines
inline constexpr std::string_view TBL_CGDFKMXXX = "t02a03";   // payment lines
inline constexpr std::string_view TBL_XSMKZB = "t03a01";      // sales heads
inline constexpr std::string_view TBL_XSMKMX = "t03a02";      // sales lines
inline constexpr std::string_view TBL_YSDWGZ = "t03a03";      // carriers per customer
inline constexpr std::string_view TBL_XSSKZB = "t03a04";      // receipt heads
inline constexpr std::string_view TBL_XSSKMX = "t03a05";      // receipt allocations
inline constexpr std::string_view TBL_XSSKFP = "t03a06";      // receipt shares per salesman
inline constexpr std::string_view TBL_YSTZ = "t03a07";        // receivable adjustments
inline constexpr std::string_view TBL_LXDZB = "t03a08";       // flow heads
inline constexpr std::string_view TBL_LXDMX = "t03a09";       // flow lines
inline constexpr std::string_view TBL_YKDZB = "t03a10";       // transfer heads
inline constexpr std::string_view TBL_YKDMX = "t03a11";       // transfer lines
inline constexpr std::string_view TBL_BSBYZB = "t03a12";      // loss and overflow heads
inline constexpr std::string_view TBL_BSBYMX = "t03a13";      // loss and overflow lines
inline constexpr std::string_view TBL_JXFPZB = "t04a01";      // input invoices
inline constexpr std::string_view TBL_JXFPMXB = "t04a02";     // input invoice lines
inline constexpr std::string_view TBL_JXFPDKXX = "t04a03";    // input-tax deductions
inline constexpr std::string_view TBL_JXFPTPXX = "t04a04";    // returned input invoices
inline constexpr std::string_view TBL_XXFPZB = "t04a11";      // output invoices
inline constexpr std::string_view TBL_XXFPMXB = "t04a12";     // output invoice lines
inline constexpr std::string_view TBL_XXFPTPXX = "t04a14";    // returned output invoices
inline constexpr std::string_view TBL_SJZF = "t04a15";        // tax payments
inline constexpr std::string_view TBL_SJTZ = "t04a16";        // tax adjustments
inline constexpr std::string_view TBL_FYZCZB = "t05a01";      // expense heads
inline constexpr std::string_view TBL_FYZCMX = "t05a02";      // expense lines
inline constexpr std::string_view TBL_GLDWYPFYFB = "t05a03";  // expense allocations
inline constexpr std::string_view TBL_ZJZZB = "t05a05";       // fund transfers
inline constexpr std::string_view TBL_QTSRZB = "t05a06";      // other-income heads
inline constexpr std::string_view TBL_QTSKMX = "t05a07";      // other-income lines
inline constexpr std::string_view TBL_KJPZZB = "t05a08";      // voucher heads
inline constexpr std::string_view TBL_KJPZMX = "t05a09";      // voucher lines
inline constexpr std::string_view TBL_YTSZGZ = "t05a10";      // accrual rules
inline constexpr std::string_view TBL_YTGZXX = "t05a11";      // accrual rule tiers
inline constexpr std::string_view TBL_YTDZB = "t05a12";       // accrual documents
inline constexpr std::string_view TBL_YTDMXB = "t05a13";      // accrual lines
inline constexpr std::string_view TBL_YTZFDZB = "t05a14";     // accrual payment heads
inline constexpr std::string_view TBL_YTZFDMXB = "t05a15";    // accrual payment lines
inline constexpr std::string_view TBL_YTQC = "t05a16";        // accrual openings
inline constexpr std::string_view TBL_YTJZD = "t05a17";       // accrual transfers
inline constexpr std::string_view TBL_YTSCB = "t05a18";       // rule run records
inline constexpr std::string_view TBL_GZTCGZSZ = "t05a19";    // commission rules
inline constexpr std::string_view TBL_GZTCXX = "t05a20";      // commission rule tiers
inline constexpr std::string_view TBL_GZTCDZB = "t05a21";     // commission documents
inline constexpr std::string_view TBL_GZTCDMXB = "t05a22";    // commission lines
inline constexpr std::string_view TBL_GZGCLPZ = "t05a23";     // salary items
inline constexpr std::string_view TBL_GZDZB = "t05a24";       // salary table heads
inline constexpr std::string_view TBL_GZDMXB = "t05a25";      // salary amounts
inline constexpr std::string_view TBL_GZZFDZB = "t05a26";     // salary payment heads
inline constexpr std::string_view TBL_GZZFDMX = "t05a27";     // salary payment lines
inline constexpr std::string_view TBL_TCTZD = "t05a28";       // commission adjustments

struct TableEntry {
    std::string_view record;  // the system's name, e.g. "TBL_KHXX"
    std::string_view table;   // e.g. "t01a02"
};

inline constexpr std::array<TableEntry, 79> TableCatalogue = {{
    {"TBL_GYSXX", TBL_GYSXX},         {"TBL_KHXX", TBL_KHXX},
    {"TBL_SPXX", TBL_SPXX},           {"TBL_SPDWXX", TBL_SPDWXX},
    {"TBL_DEPXX", TBL_DEPXX},         {"TBL_ZYXX", TBL_ZYXX},
    {"TBL_KPDWXX", TBL_KPDWXX},       {"TBL_KJKMXX", TBL_KJKMXX},
    {"TBL_CKXX", TBL_CKXX},           {"TBL_GSXX", TBL_GSXX},
    {"TBL_XTSZXX", TBL_XTSZXX},       {"TBL_CZYXX", TBL_CZYXX},
    {"TBL_CZYQXXX", TBL_CZYQXXX},     {"TBL_XTGNXX", TBL_XTGNXX},
    {"TBL_LPZXX", TBL_LPZXX},         {"TBL_LMCXX", TBL_LMCXX},
    {"TBL_YSQCXX", TBL_YSQCXX},       {"TBL_YFQCXX", TBL_YFQCXX},
    {"TBL_KCQCXX", TBL_KCQCXX},       {"TBL_LBXX", TBL_LBXX},
    {"TBL_PXSYXX", TBL_PXSYXX},       {"TBL_DJBHSYXX", TBL_DJBHSYXX},
    {"TBL_DJLXXX", TBL_DJLXXX},       {"TBL_XHPHXX", TBL_XHPHXX},
    {"TBL_PHXX", TBL_PHXX},           {"TBL_XNKCQC", TBL_XNKCQC},
    {"TBL_GZQC", TBL_GZQC},           {"TBL_CGMKZBXX", TBL_CGMKZBXX},
    {"TBL_CGMKMXXX", TBL_CGMKMXXX},   {"TBL_CGDFKMXXX", TBL_CGDFKMXXX},
    {"TBL_XSMKZB", TBL_XSMKZB},       {"TBL_XSMKMX", TBL_XSMKMX},
    {"TBL_YSDWGZ", TBL_YSDWGZ},       {"TBL_XSSKZB", TBL_XSSKZB},
    {"TBL_XSSKMX", TBL_XSSKMX},       {"TBL_XSSKFP", TBL_XSSKFP},
    {"TBL_YSTZ", TBL_YSTZ},           {"TBL_LXDZB", TBL_LXDZB},
    {"TBL_LXDMX", TBL_LXDMX},         {"TBL_YKDZB", TBL_YKDZB},
    {"TBL_YKDMX", TBL_YKDMX},         {"TBL_BSBYZB", TBL_BSBYZB},
    {"TBL_BSBYMX", TBL_BSBYMX},       {"TBL_JXFPZB", TBL_JXFPZB},
    {"TBL_JXFPMXB", TBL_JXFPMXB},     {"TBL_JXFPDKXX", TBL_JXFPDKXX},
    {"TBL_JXFPTPXX", TBL_JXFPTPXX},   {"TBL_XXFPZB", TBL_XXFPZB},
    {"TBL_XXFPMXB", TBL_XXFPMXB},     {"TBL_XXFPTPXX", TBL_XXFPTPXX},
    {"TBL_SJZF", TBL_SJZF},           {"TBL_SJTZ", TBL_SJTZ},
    {"TBL_FYZCZB", TBL_FYZCZB},       {"TBL_FYZCMX", TBL_FYZCMX},
    {"TBL_GLDWYPFYFB", TBL_GLDWYPFYFB}, {"TBL_ZJZZB", TBL_ZJZZB},
    {"TBL_QTSRZB", TBL_QTSRZB},       {"TBL_QTSKMX", TBL_QTSKMX},
    {"TBL_KJPZZB", TBL_KJPZZB},       {"TBL_KJPZMX", TBL_KJPZMX},
    {"TBL_YTSZGZ", TBL_YTSZGZ},       {"TBL_YTGZXX", TBL_YTGZXX},
    {"TBL_YTDZB", TBL_YTDZB},         {"TBL_YTDMXB", TBL_YTDMXB},
    {"TBL_YTZFDZB", TBL_YTZFDZB},     {"TBL_YTZFDMXB", TBL_YTZFDMXB},
    {"TBL_YTQC", TBL_YTQC},           {"TBL_YTJZD", TBL_YTJZD},
    {"TBL_YTSCB", TBL_YTSCB},         {"TBL_GZTCGZSZ", TBL_GZTCGZSZ},
    {"TBL_GZTCXX", TBL_GZTCXX},       {"TBL_GZTCDZB", TBL_GZTCDZB},
    {"TBL_GZTCDMXB", TBL_GZTCDMXB},   {"TBL_GZGCLPZ", TBL_GZGCLPZ},
    {"TBL_GZDZB", TBL_GZDZB},         {"TBL_GZDMXB", TBL_GZDMXB},
    {"TBL_GZZFDZB", TBL_GZZFDZB},     {"TBL_GZZFDMX", TBL_GZZFDMX},
    {"TBL_TCTZD", TBL_TCTZD},
}};

// Tables the book uses that have no name of their own in the catalogue.
inline constexpr std::array<std::string_view, 8> UncataloguedTables = {
    "t01a29",  // monthly average cost per product
    "t01a30",  // system period
    "t01a31",  // last prices
    "t01a32",  // stored statements
    "t01a33",  // actions closed to new operators
    "t01a35",  // machine bindings of operators
    "t04a13",
    "t05a29",  // commission openings
};

// ------------------------------------------------------------ encrypted columns
// The text columns of one kind of row stored encrypted with the book's key.
// Some members are aliases of the select lists that read them (lbmc, bmmc,
// kpdwmc, mc, jp, jc and the b, c, d columns), decrypted after the query.
extern const std::vector<std::string> CkhxxArray;    // customers
extern const std::vector<std::string> SpArray;       // products
extern const std::vector<std::string> ZyArray;       // employees
extern const std::vector<std::string> CgysArray;     // suppliers
extern const std::vector<std::string> CkArray;       // warehouses
extern const std::vector<std::string> CkpdwArray;    // invoicing units
extern const std::vector<std::string> LbArray;       // categories
extern const std::vector<std::string> CzyArray;      // operators
extern const std::vector<std::string> YsqcArray;     // receivable opening list
extern const std::vector<std::string> YfqcArray;     // payable opening list
extern const std::vector<std::string> KcqcArray;     // stock opening list
extern const std::vector<std::string> comCkArray;    // cached warehouse list
extern const std::vector<std::string> comSpArray;    // cached product list
extern const std::vector<std::string> comGysArray;   // cached supplier list
extern const std::vector<std::string> comZyArray;    // cached employee list
extern const std::vector<std::string> comKpdwArray;  // cached invoicing-unit list
extern const std::vector<std::string> comBmArray;    // cached department list; departments
extern const std::vector<std::string> comKhArray;    // cached customer list; customers
extern const std::vector<std::string> comKjkmArray;  // not used
extern const std::vector<std::string> KjArray;       // not used
extern const std::vector<std::string> QcArray;       // not used
extern const std::vector<std::string> GsArray;       // company information, not used
extern const std::vector<std::string> CgfkArray;     // not used
extern const std::vector<std::string> CgflArray;     // not used
extern const std::vector<std::string> CgfhArray;     // not used
extern const std::vector<std::string> CgfxArray;     // not used

struct NamedColumnList {
    std::string_view name;
    const std::vector<std::string>* columns;
};
// Every list above, by its name.
extern const std::vector<NamedColumnList> EncryptedColumnLists;

// ------------------------------------------------------------ delete searches
// Before a base-data record is deleted its code is looked up in each table of
// a list (in list order, the first hit refusing the delete).
extern const std::vector<std::string> KhxxInfoDelSearchTable;    // customers, khdm
extern const std::vector<std::string> KhxxInfoDelSearchTableXS;  // customers as sales destination, ckkhdm
extern const std::vector<std::string> KhxxInfoDelSearchTableSR;  // customers as other-income partner, dwdm
extern const std::vector<std::string> SpInfoDelSearchTable;      // products, spdm
extern const std::vector<std::string> ZyInfoDelSearchTable;      // employees, zydm
extern const std::vector<std::string> JsrdmInfoDelSearchTable;   // employees as handler, jsrdm
extern const std::vector<std::string> GysInfoDelSearchTable;     // suppliers, gysdm
extern const std::vector<std::string> CkInfoDelSearchTable;      // warehouses, ckdm
extern const std::vector<std::string> CkInfoDelSearchTableXS;    // warehouses of sales, ckkhdm
extern const std::vector<std::string> CkInfoDelSearchTableYRK;   // transfer targets, inckkhdm
extern const std::vector<std::string> CkInfoDelSearchTableYCK;   // transfer sources, outckdm
extern const std::vector<std::string> KpdwInfoDelSearchTable;    // invoicing units, kpdwdm
extern const std::vector<std::string> LbInfoDelSearchTable;      // categories, lxdm
extern const std::vector<std::string> BmInfoDelSearchTable;      // departments, bmdm
extern const std::vector<std::string> KjInfoDelSearchTable;      // accounts, kmdm
extern const std::vector<std::string> CzyInfoDelSearchTable;     // operators, czydm
extern const std::vector<std::string> CgflInfoDelSearchTable;    // rebate documents, djbh
extern const std::vector<std::string> QcInfoDelSearchTable;      // not used
extern const std::vector<std::string> YpInfoDelSearchTable;      // not used

struct DeleteSearchList {
    std::string_view name;
    std::string_view column;  // the column the code is looked up in
    const std::vector<std::string>* tables;
};
// Every list above with the column its user searches.
extern const std::vector<DeleteSearchList> DeleteSearchLists;

// The look-up run per table: {table} and {column} from the list, the code
// bound as the one parameter.
inline constexpr std::string_view DeleteSearchSql = "SELECT id FROM {table} WHERE {column}=?";

// ------------------------------------------------------------ sort index
// The column whose decrypted text orders a table's rows in the sort index.
extern const std::vector<std::string> CkIndexColArray;
extern const std::vector<std::string> KmIndexColArray;  // not used
extern const std::vector<std::string> ZyIndexColArray;
extern const std::vector<std::string> SpIndexColArray;
extern const std::vector<std::string> GysIndexColArray;
extern const std::vector<std::string> KpdwIndexColArray;
extern const std::vector<std::string> KhIndexColArray;
extern const std::vector<std::string> BmIndexColArray;

struct SortIndexTable {
    std::string_view table;
    std::string_view keyColumn;
    const std::vector<std::string>* columns;
};
// The base-data tables whose saves rebuild their rows of the sort index.
extern const std::vector<SortIndexTable> SortIndexTables;

// ------------------------------------------------------------ operators
// Modules (lower-cased class names) a newly created operator may not use.
extern const std::vector<std::string> aNewUserNonAccessModule;

// ------------------------------------------------------------ preset rows
// Accounts of the delivered chart that the code names by key (kmdm).
inline constexpr std::string_view KMDM_ZC = "d6e409e7-f30c-447e-98b4-225cedf610b3";     // 1 total assets
inline constexpr std::string_view KMDM_XJ = "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e";     // 1001 cash
inline constexpr std::string_view KMDM_GDZC = "ab58848d-3bb9-4252-a1a8-241356f7240b";   // 1006 fixed assets
inline constexpr std::string_view KMDM_FZ = "15013912-f6ec-4771-a5a0-5fd5b65e6f0c";     // 2 total liabilities
inline constexpr std::string_view KMDM_YJSJ = "2bb72cfa-b47e-4491-bc31-27ce48ddfae6";   // 2002 taxes payable
inline constexpr std::string_view KMDM_YFYTK = "907a952f-64de-4951-b87f-c4f003914024";  // 2003 accrual payables
inline constexpr std::string_view KMDM_YFGZ = "4cf9c517-28a6-4c1c-8b39-d9fa9fc42359";   // 2004 wages payable
inline constexpr std::string_view KMDM_KPFY = "6f2b8d0d-a020-402d-a781-9331d409f175";   // 3002001 invoicing fee
inline constexpr std::string_view KMDM_SYZQY = "3ca171e9-a34a-4344-ad55-002dd9e9303e";  // 5 equity
inline constexpr std::string_view KMDM_SSZB = "1858d807-490f-4800-8e45-744a5df9306c";   // 5001 paid-in capital
// The salary item whose amounts come from the commission documents.
inline constexpr std::string_view LMGUID_TC = "c2d8aaed-f7bb-4b3e-90ae-1aff05077215";

}  // namespace orvo
