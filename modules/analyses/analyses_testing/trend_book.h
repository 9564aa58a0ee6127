// The book of the trend and same-period tests, over the sales book
// (customers KH-G 001 with KH-A 001001 and KH-B 001002, KH-C 002; products
// SP-1 阿莫西林, SP-2 布洛芬, SP-3 头孢; salesmen ZY-1 张三, ZY-2 李四):
//   - KH-A becomes an inner customer with two members, KH-D 001001001 and
//     KH-E 001001002, and keeps sales of its own; KH-F 003 is a distributor;
//   - sales, distribution sales and returns over 2022 to 2024 entered
//     through the sales pages (amounts below), a flow document of KH-F
//     entered through its page, and one flow head of another type stored
//     by hand (never written by the page; pure sales must skip it).
//
//   date        doc  customer product qty x price  salesman
//   2022-12-20  201  KH-B     SP-1    10 x 10      ZY-1
//   2023-01-05  201  KH-B     SP-1    15 x 10      ZY-1
//   2023-01-20  202  KH-C     SP-3     1 x 1000    ZY-1
//   2023-02-10  203  KH-B     SP-1    20 x 10      ZY-2
//   2023-02-28  201  KH-C     SP-2     1 x 40      ZY-1
//   2023-03-10  201  KH-A     SP-2     4 x 25      (none)
//   2023-03-15  201  KH-B     SP-1    10 x 10      ZY-2
//   2023-04-10  201  KH-C     SP-3     1 x 50      ZY-1
//   2023-04-12  203  KH-C     SP-3     1 x 50      ZY-1
//   2023-05-05  201  KH-C     SP-3     1 x 30      ZY-1
//   2023-05-10  201  KH-D     SP-1     2 x 10      ZY-2
//   2023-05-20  201  KH-E     SP-2     3 x 10      ZY-2
//   2024-02-15  201  KH-B     SP-1     5 x 10      ZY-1
//   2024-04-10  201  KH-C     SP-3     2 x 50      ZY-1
//   2024-05-10  201  KH-D     SP-1     5 x 10      ZY-2
//   flow document of KH-F, SP-1, dated 2023-03-31:
//     delivered 2023-02-20 to KH-C, terminal,    6 x 10, ZY-1
//     delivered 2023-03-05 to KH-B, distributor, 7 x 10, ZY-1
//     delivered 2023-03-10 to KH-C, terminal,    3 x 10, (none)
//   flow head of type 402, SP-2: delivered 2023-03-20 to KH-C, terminal, 9 x 10
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/module/orvo_global.h"
#include "modules/sales/sales_testing/sales_book.h"

namespace orvo::trendtest {

inline const std::vector<std::string> kPackages = {
    "Plug_p0216",  "Plug_p021601", "Plug_p021602", "Plug_p0801",   "Plug_p080101", "Plug_p080102",
    "Plug_p0217",  "Plug_p021701", "Plug_p021702", "Plug_p0802",   "Plug_p080201", "Plug_p080202",
    "Plug_p0211",  "Plug_p021101", "Plug_p021102", "Plug_p0214",   "Plug_p021401", "Plug_p021402",
    "Plug_p020101", "Plug_p020102", "Plug_p020501"};

class TrendBook : public salestest::SalesBook {
protected:
    TrendBook() : SalesBook("Tp0216", kPackages) {}

    void SetUp() override {
        SalesBook::SetUp();
        ASSERT_TRUE(exec("UPDATE t01a02 SET isLeaf = 2 WHERE khdm = 'KH-A'"));
        struct Customer {
            const char *khdm, *bh, *parent, *name;
            int level;
        };
        for (const Customer& c : {Customer{"KH-D", "001001001", "001001", "重庆药房", 2},
                                  Customer{"KH-E", "001001002", "001001", "成都药房", 2},
                                  Customer{"KH-F", "003", "0", "广州分销", 0}})
            ASSERT_TRUE(insert("t01a02", {{"khdm", c.khdm}, {"bh", c.bh}, {"parent", c.parent}, {"level", c.level},
                                          {"a3", enc(c.name)}, {"zt", 1}}));
        EnsureBaseInfoGet().bKhChange = true;

        using salestest::PageLine;
        const auto line = [](const char* spdm, const char* a1, const char* a2, const char* zydm) {
            return PageLine{.spdm = spdm, .a1 = a1, .a2 = a2, .xsydm = zydm};
        };
        saved("Tp020101", sale("201", "2022-12-20", "KH-B", {line("SP-1", "10", "10", "ZY-1")}));
        saved("Tp020101", sale("201", "2023-01-05", "KH-B", {line("SP-1", "15", "10", "ZY-1")}));
        saved("Tp020101", sale("202", "2023-01-20", "KH-C", {line("SP-3", "1", "1000", "ZY-1")}));
        saved("Tp020102", salesReturn("2023-02-10", "KH-B", {line("SP-1", "20", "10", "ZY-2")}));
        saved("Tp020101", sale("201", "2023-02-28", "KH-C", {line("SP-2", "1", "40", "ZY-1")}));
        saved("Tp020101", sale("201", "2023-03-10", "KH-A", {line("SP-2", "4", "25", "")}));
        saved("Tp020101", sale("201", "2023-03-15", "KH-B", {line("SP-1", "10", "10", "ZY-2")}));
        saved("Tp020101", sale("201", "2023-04-10", "KH-C", {line("SP-3", "1", "50", "ZY-1")}));
        saved("Tp020102", salesReturn("2023-04-12", "KH-C", {line("SP-3", "1", "50", "ZY-1")}));
        saved("Tp020101", sale("201", "2023-05-05", "KH-C", {line("SP-3", "1", "30", "ZY-1")}));
        saved("Tp020101", sale("201", "2023-05-10", "KH-D", {line("SP-1", "2", "10", "ZY-2")}));
        saved("Tp020101", sale("201", "2023-05-20", "KH-E", {line("SP-2", "3", "10", "ZY-2")}));
        saved("Tp020101", sale("201", "2024-02-15", "KH-B", {line("SP-1", "5", "10", "ZY-1")}));
        saved("Tp020101", sale("201", "2024-04-10", "KH-C", {line("SP-3", "2", "50", "ZY-1")}));
        saved("Tp020101", sale("201", "2024-05-10", "KH-D", {line("SP-1", "5", "10", "ZY-2")}));

        saved("Tp020501",
              R"({"djbh":"","djdate":"2023-03-31","khdm":"KH-F","spdm":"SP-1","jzqc":"","bz":"三月流向","Records":[)"
              R"({"flag":"1","mxguid":"","psdate":"2023-02-20","dm":"KH-C","lxdm":"0","a1":"6","a2":"10","zydm":"ZY-1"},)"
              R"({"flag":"1","mxguid":"","psdate":"2023-03-05","dm":"KH-B","lxdm":"1","a1":"7","a2":"10","zydm":"ZY-1"},)"
              R"({"flag":"1","mxguid":"","psdate":"2023-03-10","dm":"KH-C","lxdm":"0","a1":"3","a2":"10","zydm":""}]})");
        ASSERT_TRUE(insert("t03a08", {{"djbh", "LX-402"}, {"djtypebh", "402"}, {"djdate", "2023-03-31"},
                                      {"khdm", "KH-F"}, {"spdm", "SP-2"}}));
        ASSERT_TRUE(insert("t03a09", {{"mxguid", "LX-402-1"}, {"djbh", "LX-402"}, {"psdate", "2023-03-20"},
                                      {"khdm", "KH-C"}, {"lx", "0"}, {"a1", 9.0}, {"a2", 10.0}, {"zydm", "ZY-1"}}));
        DjChangeRequest.clear();
    }

    Json report(const std::string& model, const std::string& request) { return call(model, "GetList", request); }

    // A module's reply to a request with its ReturnCode and MSG; the reply.
    Json expectAnswerOf(const std::string& model, const testkit::Answer& answer) {
        const Json reply = call(model, answer.action, answer.request);
        EXPECT_EQ(reply.I("ReturnCode"), answer.code) << model << ": " << answer.what << " " << reply.dump();
        EXPECT_EQ(reply.S("MSG"), answer.message) << model << ": " << answer.what;
        return reply;
    }

    // One expected row: its key and the members it shows.
    struct Row {
        std::string key;
        std::map<std::string, std::string> members;
    };
    // A request and every row of its reply, in reply order; a row's key is
    // its members named in `key`, joined by "|".
    struct Case {
        const char* what;
        std::string model, request;
        std::vector<std::string> key;
        std::vector<Row> rows;
    };
    void expectRows(const Case& c) {
        SCOPED_TRACE(c.what);
        const Json reply = report(c.model, c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        ASSERT_EQ(reply.S("MSG"), "取得成功！") << reply.dump();
        const std::vector<Json> got = records(reply);
        std::vector<std::string> keys, want;
        for (const Json& r : got) {
            std::string k;
            for (std::size_t i = 0; i < c.key.size(); ++i) k += (i == 0 ? "" : "|") + r.S(c.key[i]);
            keys.push_back(k);
        }
        for (const Row& r : c.rows) want.push_back(r.key);
        ASSERT_EQ(keys, want);
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(c.rows[i].key);
            EXPECT_TRUE(hasMembers(got[i], c.rows[i].members));
        }
    }
};

}  // namespace orvo::trendtest
