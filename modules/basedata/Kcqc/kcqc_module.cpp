// The stock opening entries: the quantity and unit price of each product in
// each warehouse when the book was started, one row of t01a20 per warehouse
// and product.
//
// Every save sets the opening balance of the account the page names (the
// stock account) to the value of all entries; the change enters the assets
// and the equity by the same amount. The entries are the opening stock of
// the monthly cost computation, so every successful save asks for a full
// recompute of the costs.
#include <stdexcept>

#include "base/kit/action.h"
#include "base/kit/kit.h"
#include "base/kit/openingbalance.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "common/encoder.h"
#include "common/json.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kListFailed[] = "取得失败";

const OpeningEntryRules& Rules() {
    static const OpeningEntryRules rules{
        .table = "t01a20",
        .columns = {{"ckdm", "ckdm"}, {"spdm", "spdm"}, {"a3", "a3"}, {"a4", "a4"}},
        .required = {"ckdm", "spdm", "a3", "a4"},
        .djtypebh = "001",
        .dateColumn = "",  // numbered for the day it is entered
        .amount = "ifnull(a3, 0) * ifnull(a4, 0)",
        .taxed = false,
        .settledIn = "",
        .settledColumn = "",
        // assets, equity, paid-in capital
        .moves = {{"1", 1, 0}, {"5", 1, 0}, {"5001", 1, 0}},
        .raisesCostRequest = true,
    };
    return rules;
}

// Each entry with the warehouse's name and initials (b1, b2), the product's
// name, short name, column a5, initials and column a9 (c1, c2, c3, c4, c6),
// its unit and the unit's name (c5, stored plain); a10 is the amount and cz
// the page's action column (one ideographic space). An entry whose
// warehouse or product is gone is not shown.
constexpr char kEntriesSql[] =
    "SELECT info.*, d.a2 AS c5 FROM (SELECT a.id, a.jldm, a.ckdm, a.spdm, ifnull(a.a3, 0) AS a3, "
    "ifnull(a.a4, 0) AS a4, ifnull(a.a3, 0) * ifnull(a.a4, 0) AS a10, b.a3 AS b1, b.a4 AS b2, c.a3 AS c1, "
    "c.a4 AS c2, c.a5 AS c3, c.a6 AS c4, c.dwdm, c.a9 AS c6, '\u3000' AS cz "
    "FROM t01a20 a JOIN t01a09 b ON a.ckdm = b.ckdm JOIN t01a03 c ON a.spdm = c.spdm";
constexpr char kListTail[] = ") info LEFT JOIN t01a04 d ON info.dwdm = d.dwdm ORDER BY info.id";
constexpr char kSingleTail[] = " WHERE a.jldm = ?) info LEFT JOIN t01a04 d ON info.dwdm = d.dwdm";

// The frame of the reads, whose refusals carry "Records" "{}" as well.
ActionFrame ReadFrame(std::vector<std::string> required = {}) {
    return {.required = std::move(required),
            .badInput = NoRecordsReply(2, msg::kBadInput),
            .failure = NoRecordsReply(1, kListFailed)};
}

class TKcqc_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override { return entries_.Add(json); }
    std::string Edit(const std::string& json) override { return entries_.Edit(json); }
    std::string Delete(const std::string& json) override { return entries_.Delete(json); }

    // Every entry, unpaged and unfiltered; "page" is echoed.
    std::string GetList(const std::string& json) override {
        return RunTextAction(json, ReadFrame(), [&](const Json& request) {
            std::int64_t page = 0;
            const std::string asked = request.S("page");
            if (!asked.empty() && !parseInt64Text(asked, page)) throw BadRequest("page is no number: " + asked);
            DataSet rows;
            const int n = db().ExeSQL(rows, std::string(kEntriesSql) + kListTail);
            if (n < 0) throw std::runtime_error("the stock openings cannot be read");
            if (n == 0) return EmptyListReply().dump();
            DataSet plain;
            if (!TORVO_Encoder::DecryptDataSet(std::move(rows), KcqcArray, plain))
                return NoRecordsReply(1, msg::kDecryptFailed).dump();
            Json reply = Reply(0, msg::kGot);
            reply["page"] = page;
            reply["Total"] = static_cast<std::int64_t>(plain.recordCount());
            return GridReplyText(std::move(reply), plain);
        });
    }

    // The page sends the row's "id" with its key "jldm"; the entry is found
    // by the key.
    std::string GetSingle(const std::string& json) override {
        return RunAction(json, ReadFrame({"id"}), [&](const Json& request) {
            Json reply =
                OpeningEntryRecord(*this, std::string(kEntriesSql) + kSingleTail, request.S("jldm"), KcqcArray);
            if (reply.I("ReturnCode") != 0) reply["Records"] = "{}";
            return reply;
        });
    }

    bool UpdateKMQC(const std::string& kmdm, const std::string& je) { return entries_.UpdateKMQC(kmdm, je); }

private:
    OpeningEntries entries_{*this, Rules()};
};

const ModuleFacadeSpec kSpec{
    .className = "TKcqc",
    .title = "库存期初录入",
    .modelName = "TKcqc",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle"},
    .makeDataAccess = [] { return std::make_unique<TKcqc_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
