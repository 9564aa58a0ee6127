// Every page of the four detail lists, in every order they accept and both
// directions, under their filters, against a plain query over the same rows
// ordered whole (ORDER BY ... LIMIT/OFFSET): the same rows in the same
// order, with the same values, count and sums. The book adds to the
// analyses book enough sales lines, flow lines and receipts for several
// pages, on a few days, with ties in every key (customers and products at
// one place of the sort index, equal quantities and prices), document
// numbers, line keys and codes in both cases and with characters that order
// differently without case, a receipt without lines and one whose only
// line names no item.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modules/analyses/analyses_testing/analyses_book.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

class DetailPagesTest : public AnalysesBook {
protected:
    void SetUp() override {
        AnalysesBook::SetUp();
        // kh-e (below KH-G) and sp-4 share their places with KH-B and SP-2.
        ASSERT_TRUE(insert("t01a02", {{"khdm", "kh-e"}, {"bh", "001003"}, {"parent", "001"}, {"level", 1},
                                      {"a3", enc("天津医药")}, {"zt", 1}}));
        ASSERT_TRUE(insert("t01a22", {{"tname", "t01a02"}, {"cname", "a3"}, {"dm", "kh-e"}, {"sortindex", 3}}));
        ASSERT_TRUE(insert("t01a03", {{"spdm", "sp-4"}, {"a3", enc("布洛芬")}, {"a14", "1"}, {"zt", 1}}));
        for (const auto& [code, place] : std::vector<std::pair<std::string, int>>{
                 {"SP-1", 1}, {"SP-2", 2}, {"sp-4", 2}, {"SP-3", 3}})
            ASSERT_TRUE(insert("t01a22", {{"tname", "t01a03"}, {"cname", "a3"}, {"dm", code}, {"sortindex", place}}));
        EnsureBaseInfoGet().bKhChange = true;
        EnsureBaseInfoGet().bSpChange = true;

        const char* customers[] = {"KH-A", "KH-B", "kh-e", "KH-C", "KH-D", "KH-F"};
        const char* products[] = {"SP-1", "SP-2", "sp-4", "SP-3"};
        const char* salesmen[] = {"ZY-1", "ZY-2", ""};
        char text[32];
        const auto day = [&](int i) {
            std::snprintf(text, sizeof text, "2024-02-%02d", i % 5 == 4 ? 10 : 1 + i % 3);
            return std::string(text);
        };
        // Sales, distribution sales and returns, one to three lines each.
        std::vector<std::pair<std::string, std::string>> lines;  // (document, line key)
        for (int i = 0; i < 26; ++i) {
            std::snprintf(text, sizeof text, i % 4 == 0 ? "xs-%02d" : i % 4 == 1 ? "XS_%02d" : "XS-%02d", i);
            const std::string number = text;
            const std::string type = i % 6 == 5 ? "203" : i % 5 == 3 ? "202" : "201";
            ASSERT_TRUE(insert("t03a01", {{"djbh", number}, {"djtypebh", type}, {"djdate", day(i)},
                                          {"khdm", customers[(i + i / 6) % 6]}, {"zydm", "ZY-1"},
                                          {"a7", i % 3 == 0 ? enc("备注" + std::to_string(i)) : std::string()}}));
            for (int j = 0; j < 1 + i % 3; ++j) {
                std::snprintf(text, sizeof text, i % 2 == 0 ? "m%02d-%d" : "M%02d_%d", i, j);
                const bool invoiced = (i + j) % 3 == 0;
                const double quantity = (i + j) % 4 + 1, price = 10 + (i * j) % 3;
                ASSERT_TRUE(insert("t03a02", {{"mxguid", std::string(text)}, {"djbh", number},
                                              {"spdm", products[(i + j) % 4]}, {"a1", quantity}, {"a2", price},
                                              {"a3", invoiced ? 1 : 0}, {"a4", quantity}, {"a5", price + 1},
                                              {"zydm", salesmen[(i + 2 * j) % 3]}}));
                lines.emplace_back(number, text);
            }
        }
        // Flow lines of two distributors' documents, most delivered to
        // terminal buyers.
        for (const auto& [number, product] : std::vector<std::pair<std::string, std::string>>{
                 {"LX-2", "SP-2"}, {"lx-3", "sp-4"}})
            ASSERT_TRUE(insert("t03a08", {{"djbh", number}, {"djtypebh", "401"}, {"djdate", "2024-02-01"},
                                          {"khdm", "KH-F"}, {"spdm", product}, {"a1", enc("流向")}}));
        for (int i = 0; i < 14; ++i) {
            std::snprintf(text, sizeof text, i % 2 == 0 ? "lx%02d" : "LX_%02d", i);
            ASSERT_TRUE(insert("t03a09", {{"mxguid", std::string(text)}, {"djbh", i % 3 == 0 ? "lx-3" : "LX-2"},
                                          {"psdate", day(i + 1)}, {"khdm", customers[(i + 1) % 6]},
                                          {"lx", i % 5 == 2 ? "1" : "0"}, {"a1", double(i % 4 + 1)},
                                          {"a2", double(10 + i % 2)}, {"zydm", salesmen[i % 3]}}));
        }
        // Receipts settling the lines above; one without lines and one whose
        // only line names no item.
        for (int i = 0; i < 16; ++i) {
            std::snprintf(text, sizeof text, i % 3 == 0 ? "sk-%02d" : i % 3 == 1 ? "SK_%02d" : "SK-%02d", i);
            const std::string number = text;
            receipt(number, day(i), customers[(i + 2) % 6], i % 2 == 0 ? "回款" : "");
            for (int j = 0; j < 1 + i % 3; ++j) {
                const auto& [document, key] = lines[(3 * i + j) % lines.size()];
                ASSERT_TRUE(insert("t03a05", {{"mxguid", number + "-" + std::to_string(j)}, {"djbh", number},
                                              {"xsdjbh", document}, {"djtypebh", "201"}, {"xsmxguid", key},
                                              {"a2", double(j % 2)}, {"a3", double(10 * (i % 4 + 1))}}));
            }
        }
        receipt("SK-NONE", "2024-02-02", "KH-A", "");
        receipt("SK-GONE", "2024-02-02", "KH-A", "");
        ASSERT_TRUE(insert("t03a05", {{"mxguid", "SK-GONE-0"}, {"djbh", "SK-GONE"}, {"xsdjbh", "XS-NONE"},
                                      {"djtypebh", "201"}, {"xsmxguid", "NONE"}, {"a3", 7.0}}));
    }
};

// A list, the plain select of its rows (the list's column names, with the
// request's filters) and what it is compared on.
struct List {
    std::string model;
    std::string key;                        // the column naming a row
    std::vector<std::string> sorts;         // every order the list accepts ("" its own)
    std::vector<std::string> after;         // the keys after the sort field, the tie breaker last
    std::vector<std::string> texts, numbers;  // columns compared per row
    std::string sums;                       // select list of the count and sums over the rows (alias info)
    std::vector<std::string> sumKeys;       // their reply keys, after "total"
    struct Filter {
        std::string request;                // members added to the request
        std::string rows;                   // the plain select of the rows under it
    };
    std::vector<Filter> filters;
};

std::string salesLines(const std::string& types, const std::string& more = "") {
    return "SELECT a.djdate, a.djbh, a.khdm, b.mxguid, b.spdm, b.a1 AS sl, b.a2 AS dj, b.a1 * b.a2 AS je, "
           "CASE WHEN b.a3 = 0 THEN 0.0 ELSE b.a4 * b.a5 END AS ysykfpje, c.djname AS xslx "
           "FROM t03a01 a JOIN t03a02 b ON b.djbh = a.djbh LEFT JOIN t01a24 c ON c.djtypebh = a.djtypebh "
           "WHERE a.djtypebh IN (" + types + ") AND a.djdate >= '2024-01-01' AND a.djdate <= '2024-03-31'" + more;
}

std::string pureRows(const std::string& more) {
    return "SELECT p.djdate, p.djbh, p.khdm, CASE WHEN p.src = 'xs' AND p.djtypebh = '203' THEN '销售退货' "
           "ELSE '终端销售' END AS xslx, p.spdm, p.a1 AS sl, p.a2 AS dj, p.a1 * p.a2 AS cxje, p.mxguid "
           "FROM pure_sales_rows p WHERE p.djdate >= '2024-01-01' AND p.djdate <= '2024-03-31'" + more;
}

std::string receiptRows(const std::string& more) {
    return "SELECT djdate, djbh, khdm, total(hkyh) AS a2, total(hkzje) AS a3, kmdm FROM getXssK "
           "WHERE djdate >= '2024-01-01' AND djdate <= '2024-03-31'" + more + " GROUP BY djdate, djbh";
}

const std::string kGroup = " IN (SELECT khdm FROM t01a02 WHERE bh LIKE '001%')";

const std::vector<List> kLists = {
    {"Tp021103", "mxguid",
     {"", "djdate", "djbh", "khdm", "khmc", "mxguid", "spdm", "spmc", "sl", "dj", "je", "ysykfpje", "xslx"},
     {"djbh", "mxguid"},
     {"djdate", "djbh", "khdm", "spdm", "xslx"},
     {"sl", "dj", "je", "ysykfpje"},
     "count(*), total(info.sl), total(info.je), total(info.ysykfpje)",
     {"sl", "je", "ysykfpje"},
     {{"", salesLines("'201','202'")},
      {R"(,"bhth":"true")", salesLines("'201','202','203'")},
      {R"(,"khdm":"_KH-G")", salesLines("'201','202'", " AND a.khdm" + kGroup)},
      {R"(,"spdm":"SP-2","bhth":"true")", salesLines("'201','202','203'", " AND b.spdm = 'SP-2'")},
      {R"(,"zydm":"ZY-2")", salesLines("'201','202'", " AND b.zydm = 'ZY-2'")}}},
    {"Tp021202", "mxguid",
     {"", "djdate", "djbh", "khdm", "khmc", "spdm", "spmc", "mxguid", "sl", "dj", "je"},
     {"djbh", "mxguid"},
     {"djdate", "djbh", "khdm", "spdm"},
     {"sl", "dj", "je"},
     "count(*), total(info.sl), total(info.je)",
     {"sl", "je"},
     {{"", salesLines("'203'")}, {R"(,"khdm":"_KH-G")", salesLines("'203'", " AND a.khdm" + kGroup)}}},
    {"Tp021303", "djbh",
     {"", "djdate", "djbh", "khdm", "khmc", "a2", "a3", "kmdm"},
     {"djbh"},
     {"djdate", "djbh", "khdm", "kmdm"},
     {"a2", "a3"},
     "count(*), total(info.a2), total(info.a3)",
     {"yhje", "ssje"},
     {{"", receiptRows("")},
      {R"(,"khdm":"_KH-G")", receiptRows(" AND khdm" + kGroup)},
      {R"(,"spdm":"p-")", receiptRows(" AND instr(lower(spdm), 'p-') > 0")},
      {R"(,"zydm":"ZY-2")", receiptRows(" AND zydm = 'ZY-2'")}}},
    {"Tp021403", "mxguid",
     {"", "djdate", "djbh", "khdm", "khmc", "xslx", "spdm", "spmc", "sl", "dj", "cxje", "mxguid"},
     {"mxguid"},
     {"djdate", "djbh", "xslx"},
     {"sl", "dj", "cxje"},
     "count(*), total(CASE WHEN info.xslx = '销售退货' THEN -info.sl ELSE info.sl END), "
     "total(CASE WHEN info.xslx = '销售退货' THEN -info.cxje ELSE info.cxje END)",
     {"sl", "cxje"},
     {{"", pureRows(" AND (p.src = 'lx' OR p.djtypebh IN ('201','203'))")},
      {R"(,"sfth":"false")", pureRows(" AND (p.src = 'lx' OR p.djtypebh = '201')")},
      {R"(,"khdm":"_KH-G")", pureRows(" AND (p.src = 'lx' OR p.djtypebh IN ('201','203')) AND p.khdm" + kGroup)},
      {R"(,"zydm":"-1")", pureRows(" AND (p.src = 'lx' OR p.djtypebh IN ('201','203')) AND p.zydm = ''")}}},
};

TEST_F(DetailPagesTest, EveryPageInEveryOrderIsThePageOfTheListOrderedWhole) {
    constexpr std::int64_t kRows = 7;
    for (const List& list : kLists)
        for (const List::Filter& filter : list.filters) {
            DataSet sums = rows("SELECT " + list.sums + " FROM (" + filter.rows + ") info");
            const std::int64_t total = sums.field(0).asInteger();
            ASSERT_GT(total, kRows) << list.model << filter.request;
            for (const std::string& sort : list.sorts)
                for (const bool descending : {false, true}) {
                    // The reference order: the sort field (a name by its
                    // place in the sort index), then the further keys.
                    const std::string field = sort.empty() ? "djdate" : sort;
                    const std::string dir = descending ? " DESC" : " ASC";
                    std::string from = " FROM (" + filter.rows + ") info", order = " ORDER BY ";
                    if (field == "khmc" || field == "spmc") {
                        from += " LEFT JOIN t01a22 px ON px.dm = info." + std::string(field == "khmc" ? "khdm" : "spdm");
                        order += "px.sortindex" + dir;
                    } else {
                        order += "info." + field + dir;
                    }
                    for (const auto& key : list.after)
                        if (key != field) order += ", info." + key + dir;
                    for (std::int64_t page = 1; (page - 1) * kRows <= total; ++page) {
                        const std::string request =
                            std::string("{") + kQuarter + filter.request + R"(,"sortfield":")" + sort +
                            R"(","orderby":")" + (descending ? "desc" : "asc") + R"(","page":)" + std::to_string(page) +
                            R"(,"Rows":)" + std::to_string(kRows) + "}";
                        SCOPED_TRACE(list.model + " " + request);
                        const Json reply = call(list.model, "GetList", request);
                        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
                        EXPECT_EQ(reply.I("total"), total);
                        for (std::size_t i = 0; i < list.sumKeys.size(); ++i)
                            EXPECT_DOUBLE_EQ(reply.D(list.sumKeys[i]), sums.field(static_cast<int>(i + 1)).asFloat())
                                << list.sumKeys[i];
                        DataSet expected = rows("SELECT info.*" + from + order + " LIMIT ? OFFSET ?",
                                                {kRows, (page - 1) * kRows});
                        const std::vector<Json> got = records(reply);
                        ASSERT_EQ(got.size(), expected.recordCount());
                        std::size_t r = 0;
                        for (expected.first(); !expected.eof(); expected.next(), ++r) {
                            EXPECT_EQ(got[r].S(list.key), expected.field(list.key).asString()) << "row " << r;
                            for (const auto& column : list.texts)
                                EXPECT_EQ(got[r].S(column), expected.field(column).asString()) << column;
                            for (const auto& column : list.numbers)
                                EXPECT_DOUBLE_EQ(got[r].D(column), expected.field(column).asFloat()) << column;
                        }
                    }
                }
        }
}

}  // namespace
