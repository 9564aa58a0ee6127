/*
 * Defines the constant name lists that say which columns are stored encrypted, which tables are
 * searched before a delete and which column orders the sort index. Each list can be used through
 * its own symbol, while the summary vectors hold pointers to the lists beside a name, a search
 * column or a key column. Nothing is copied, so an edit to a list shows through both routes. The
 * vectors are filled at run time, so a static initialiser in another source file must not count on
 * them being ready.
 */
#include "orvo_const.h"

namespace orvo {

// ------------------------------------------------------------ encrypted columns
const std::vector<std::string> CkhxxArray = {"a3", "a6", "a7", "a8", "a9", "a10", "a11",
                                             "a12", "a13", "a14", "a15", "a16", "lbmc"};
const std::vector<std::string> SpArray = {"a3", "a4", "a5", "a6", "a8", "a9", "a10", "a11", "a12", "lbmc"};
// bmmc is an alias and not a stored column, so this entry has to match the name the query gives
// its result. Customers and products have lbmc in that place.
const std::vector<std::string> ZyArray = {"a3", "a5", "a8", "a9", "a10", "a11", "a12", "a13", "a14", "bmmc"};
const std::vector<std::string> CgysArray = {"a3", "a4", "a5", "a6", "a7", "a8", "a9",
                                            "a10", "a11", "a12", "a13", "a14", "a15"};
const std::vector<std::string> CkArray = {"a3", "a4"};
const std::vector<std::string> CkpdwArray = {"a3", "a4", "a5", "a6", "a7", "a8", "a9",
                                             "a12", "a13", "a14", "a15", "a16", "a17"};
const std::vector<std::string> LbArray = {"a3"};
const std::vector<std::string> CzyArray = {"a2"};
// Equal to the payable list below but for d1, so the two cannot share one vector.
const std::vector<std::string> YsqcArray = {"b1", "b2", "b3", "c1", "c2", "c4", "d1", "kpdwmc"};
const std::vector<std::string> YfqcArray = {"b1", "b2", "b3", "c1", "c2", "c4", "kpdwmc"};
const std::vector<std::string> KcqcArray = {"b1", "b2", "c1", "c2", "c3", "c4", "c6"};
const std::vector<std::string> comCkArray = {"mc", "jp"};
const std::vector<std::string> comSpArray = {"mc", "jp", "a9", "a7"};
const std::vector<std::string> comGysArray = {"mc", "jp", "jc"};
const std::vector<std::string> comZyArray = {"mc", "jp"};
const std::vector<std::string> comKpdwArray = {"mc", "jp", "jc"};
const std::vector<std::string> comBmArray = {"a3", "mc", "jp"};
const std::vector<std::string> comKhArray = {"mc", "jp", "jc", "lbmc"};
const std::vector<std::string> comKjkmArray = {"mc", "jp"};
const std::vector<std::string> KjArray = {"a3", "a4"};
const std::vector<std::string> QcArray = {"a3", "a4"};
const std::vector<std::string> GsArray = {"a1", "a2", "a3", "a4", "a5"};
const std::vector<std::string> CgfkArray = {"c1", "d1", "e1", "a3"};
const std::vector<std::string> CgflArray = {"a1"};
const std::vector<std::string> CgfhArray = {"a7"};
const std::vector<std::string> CgfxArray = {"a7"};

// Pairs each list with its symbol spelled as text. The compiler checks the pointer but not the
// string, so a rename has to be made in both. The addresses stay valid because the lists live as
// long as the process.
const std::vector<NamedColumnList> EncryptedColumnLists = {
    {"CkhxxArray", &CkhxxArray},     {"SpArray", &SpArray},
    {"ZyArray", &ZyArray},           {"CgysArray", &CgysArray},
    {"CkArray", &CkArray},           {"CkpdwArray", &CkpdwArray},
    {"LbArray", &LbArray},           {"CzyArray", &CzyArray},
    {"YsqcArray", &YsqcArray},       {"YfqcArray", &YfqcArray},
    {"KcqcArray", &KcqcArray},       {"comCkArray", &comCkArray},
    {"comSpArray", &comSpArray},     {"comGysArray", &comGysArray},
    {"comZyArray", &comZyArray},     {"comKpdwArray", &comKpdwArray},
    {"comBmArray", &comBmArray},     {"comKhArray", &comKhArray},
    {"comKjkmArray", &comKjkmArray}, {"KjArray", &KjArray},
    {"QcArray", &QcArray},           {"GsArray", &GsArray},
    {"CgfkArray", &CgfkArray},       {"CgflArray", &CgflArray},
    {"CgfhArray", &CgfhArray},       {"CgfxArray", &CgfxArray},
};

// ------------------------------------------------------------ delete searches
// The customer list names t05a19 twice; the second look-up changes nothing.
const std::vector<std::string> KhxxInfoDelSearchTable = {
    "t01a18", "t03a01", "t03a04", "t03a07", "t03a08", "t03a09", "t03a13",
    "t04a11", "t05a03", "t05a10", "t05a13", "t05a19", "t05a22", "t05a19"};
// A list is searched by one column, so a table that holds customers in two columns needs two
// lists. The list above leads to SELECT id FROM t03a01 WHERE khdm=?, this one to the same query on
// ckkhdm, which finds a customer named only as the destination of a sale.
const std::vector<std::string> KhxxInfoDelSearchTableXS = {"t03a01"};
const std::vector<std::string> KhxxInfoDelSearchTableSR = {"t05a07"};
// Any hit refuses the delete, so the order of the tables affects how many queries run and which
// hit is met first, not the outcome.
const std::vector<std::string> SpInfoDelSearchTable = {
    "t01a18", "t01a19", "t01a20", "t02a01", "t02a02", "t03a01", "t03a02",
    "t03a07", "t03a08", "t03a10", "t03a11", "t03a13", "t04a02", "t04a12",
    "t05a03", "t05a07", "t05a10", "t05a13", "t05a19", "t05a22"};
const std::vector<std::string> ZyInfoDelSearchTable = {
    "t01a18", "t02a01", "t02a03", "t03a01", "t03a02", "t03a04", "t03a06", "t03a07",
    "t03a09", "t03a10", "t03a12", "t03a13", "t04a01", "t04a11", "t05a02", "t05a07",
    "t05a10", "t05a13", "t05a14", "t05a19", "t05a22", "t05a25", "t05a27", "t05a28"};
// t05a19 and t05a10 are in the employee list above as well, but there the search is by zydm and
// here by jsrdm, so neither list replaces the other.
const std::vector<std::string> JsrdmInfoDelSearchTable = {"t05a21", "t05a19", "t05a12", "t05a10"};
const std::vector<std::string> GysInfoDelSearchTable = {"t01a19", "t02a01", "t04a01"};
// Covers the tables that keep the warehouse under ckdm. Sales and transfers use other columns and
// have the three lists that follow, so a full check of a warehouse takes all four.
const std::vector<std::string> CkInfoDelSearchTable = {"t01a20", "t02a01", "t03a12"};
const std::vector<std::string> CkInfoDelSearchTableXS = {"t03a01"};
// A transfer head names two warehouses, the target in inckkhdm and the source in outckdm. This
// list and the next both hold t03a10 and differ only in the column given in DeleteSearchLists;
// dropping one would leave that side unsearched.
const std::vector<std::string> CkInfoDelSearchTableYRK = {"t03a10"};
const std::vector<std::string> CkInfoDelSearchTableYCK = {"t03a10"};
const std::vector<std::string> KpdwInfoDelSearchTable = {
    "t01a18", "t01a19", "t02a02", "t03a02", "t04a01", "t04a11", "t04a15", "t04a16"};
const std::vector<std::string> LbInfoDelSearchTable = {"t01a03", "t01a02"};
const std::vector<std::string> BmInfoDelSearchTable = {"t01a06"};
const std::vector<std::string> KjInfoDelSearchTable = {
    "t02a01", "t02a03", "t03a01", "t03a04", "t04a15", "t05a01", "t05a02", "t05a06",
    "t05a07", "t05a09", "t05a10", "t05a12", "t05a14", "t05a19", "t05a21", "t05a26"};
const std::vector<std::string> CzyInfoDelSearchTable = {
    "t02a01", "t03a01", "t03a04", "t03a07", "t03a08", "t03a10", "t03a12", "t04a01",
    "t04a04", "t04a11", "t04a14", "t04a15", "t04a16", "t05a01", "t05a05", "t05a06",
    "t05a08", "t05a14", "t05a17", "t05a24", "t05a26", "t05a28"};
const std::vector<std::string> CgflInfoDelSearchTable = {"t01a25"};
// These ten tables are all in KjInfoDelSearchTable too, in reverse order and under the same
// column, kmdm.
const std::vector<std::string> QcInfoDelSearchTable = {
    "t05a09", "t05a07", "t05a06", "t05a02", "t05a01", "t04a15", "t03a04", "t03a01", "t02a03", "t02a01"};
const std::vector<std::string> YpInfoDelSearchTable = {"t01a03"};

// The two unused lists name the column their tables share with their
// neighbours: accounts (kmdm) and units of measure of products (dwdm).
const std::vector<DeleteSearchList> DeleteSearchLists = {
    {"KhxxInfoDelSearchTable", "khdm", &KhxxInfoDelSearchTable},
    {"KhxxInfoDelSearchTableXS", "ckkhdm", &KhxxInfoDelSearchTableXS},
    {"KhxxInfoDelSearchTableSR", "dwdm", &KhxxInfoDelSearchTableSR},
    {"SpInfoDelSearchTable", "spdm", &SpInfoDelSearchTable},
    {"ZyInfoDelSearchTable", "zydm", &ZyInfoDelSearchTable},
    {"JsrdmInfoDelSearchTable", "jsrdm", &JsrdmInfoDelSearchTable},
    {"GysInfoDelSearchTable", "gysdm", &GysInfoDelSearchTable},
    {"CkInfoDelSearchTable", "ckdm", &CkInfoDelSearchTable},
    {"CkInfoDelSearchTableXS", "ckkhdm", &CkInfoDelSearchTableXS},
    {"CkInfoDelSearchTableYRK", "inckkhdm", &CkInfoDelSearchTableYRK},
    {"CkInfoDelSearchTableYCK", "outckdm", &CkInfoDelSearchTableYCK},
    {"KpdwInfoDelSearchTable", "kpdwdm", &KpdwInfoDelSearchTable},
    {"LbInfoDelSearchTable", "lxdm", &LbInfoDelSearchTable},
    {"BmInfoDelSearchTable", "bmdm", &BmInfoDelSearchTable},
    {"KjInfoDelSearchTable", "kmdm", &KjInfoDelSearchTable},
    {"CzyInfoDelSearchTable", "czydm", &CzyInfoDelSearchTable},
    {"CgflInfoDelSearchTable", "djbh", &CgflInfoDelSearchTable},
    {"QcInfoDelSearchTable", "kmdm", &QcInfoDelSearchTable},
    {"YpInfoDelSearchTable", "dwdm", &YpInfoDelSearchTable},
};

// ------------------------------------------------------------ sort index
const std::vector<std::string> CkIndexColArray = {"a3"};
const std::vector<std::string> KmIndexColArray = {"a3"};
const std::vector<std::string> ZyIndexColArray = {"a3"};
const std::vector<std::string> SpIndexColArray = {"a3"};
const std::vector<std::string> GysIndexColArray = {"a3"};
const std::vector<std::string> KpdwIndexColArray = {"a3"};
const std::vector<std::string> KhIndexColArray = {"a3"};
const std::vector<std::string> BmIndexColArray = {"a3"};

// For products the entry reads t01a03, spdm, a3. Since a3 is also in SpArray, its stored text is
// encrypted and gives the database no usable order, hence an index built on the decrypted text.
// KmIndexColArray has no entry here.
const std::vector<SortIndexTable> SortIndexTables = {
    {"t01a09", "ckdm", &CkIndexColArray},     {"t01a06", "zydm", &ZyIndexColArray},
    {"t01a03", "spdm", &SpIndexColArray},     {"t01a01", "gysdm", &GysIndexColArray},
    {"t01a07", "kpdwdm", &KpdwIndexColArray}, {"t01a02", "khdm", &KhIndexColArray},
    {"t01a05", "bmdm", &BmIndexColArray},
};

// ------------------------------------------------------------ operators
const std::vector<std::string> aNewUserNonAccessModule = {"txtsz"};

}  // namespace orvo
