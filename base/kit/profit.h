// The profit computation the profit analyses by customer, drug and salesman
// share: a period's income and expense split by entity, account by account.
//
// The account columns are the level-2 accounts under 3 (expenses) and 4
// (income), each keyed by the lower-cased pinyin initials of its name
// (a4); seven keys are fixed and filled by their own sources (xssr, flsr,
// qtsr, xscb, jyfy, ytfy, yysj), every other account from other-income
// lines (under 4) and expense vouchers (under 3). Per entity: an amount
// per account, income, expense, profit (lrje) and its share of the total
// profit (szbl).
//
// RunProfit reads the request, runs the accrual and commission rules once
// both dates are present, reads the chart, runs every source as one grouped
// statement, merges the rows and hands the table to the report, which
// shapes its reply rows. A dated period without filters reads its whole
// months from the stored monthly totals (base/book/profit_totals.h, brought
// up to date first) and only the days at either end from the sources; when
// it has both, the untaxed tax rows of the two are read once and taxed
// here at the rates of the period's end.
// Every request value reaches SQL bound.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/book/profit_totals.h"
#include "base/kit/kit.h"
#include "base/module/dbaccess.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo::profit {

// A column: a level-2 account under 3 or 4.
struct Account {
    std::string bh;   // four-character chart code
    std::string key;  // column key: lower-cased a4
    bool income() const { return !bh.empty() && bh[0] == '4'; }
};

struct EntityRow {
    std::string code;
    std::vector<double> amounts;  // one per account, in the table's account order
    double income = 0, expense = 0, profit = 0, share = 0;
};

struct ProfitTable {
    std::vector<Account> accounts;  // by bh
    std::vector<EntityRow> rows;    // by entity code
    double total = 0;               // the sum of every row's profit
};

// The replies of the family beyond a report's own.
inline constexpr char kChartBroken[] = "利润科目设置错误：";

// Runs the computation and answers the report's reply:
//   - a request that does not parse, or a date that is neither 'yyyy-mm-dd'
//     nor "0": ReturnCode 2 "传入数据格式错误" (logged);
//   - sdate or edate missing or empty: "没有信息返回", no rule runs;
//   - a chart without accounts under 3 or 4: "没有信息返回";
//   - a chart whose column keys are empty, repeated, lack a fixed key or
//     clash with a reply field, or an account coded outside the level-2
//     coding: ReturnCode 2 naming the account;
//   - any statement that fails: ReturnCode 2 "SQL语句执行失败！";
//   - otherwise `shape`'s reply over the table (rows by entity code).
// "0" in either bound reads every date.
std::string RunProfit(const TORVO_DbAccess_Custom& owner, const std::string& json, Entity entity,
                      const std::function<Json(const ProfitTable& table, const Json& request)>& shape);

// The statements the computation runs for an entity and period ("0" in
// either bound: every date) without filters, each with its bound values,
// for timing them beside the whole report: the stored totals of the whole
// months, every source grouped over the days at either end, and the taxes
// (grouped, or their rate keys and untaxed rows when they are taxed here).
struct SourceStatement {
    std::string sql;
    SqlParams params;
};
std::vector<SourceStatement> SourceStatements(Entity entity, const std::string& first, const std::string& last);

// One column of a grid configuration.
struct GridColumn {
    std::string caption, name;
    int width = 100;
    std::string align = "left";
    bool sortable = true;
    std::string sorttype = "text";
    bool hidden = false;
    bool key = false;
};

// The grid configuration of a detailed analysis: the leading columns, one
// column per account (income accounts first, each group by code), then
// profit and share; four empty arrays when the chart has no such account.
// A failing account query answers ReturnCode 2 "SQL语句执行失败！".
std::string AccountGridConfig(TORVO_BaseDataModule& db, const std::vector<GridColumn>& leading);

}  // namespace orvo::profit
