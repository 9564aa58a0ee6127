// A module package built only for the tests: it travels the whole road a
// real package does (registry, loading, dispatch by name) and serves a
// small list and save over the settings table.
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class TFrameTest_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        try {
            const auto page = PageRequest::Read(*request);
            Filters filters;
            filters.equals("a1", request->S("a1"));
            ListQuery query;
            query.inner = "SELECT id, a1, a2, a3, CAST(a3 AS REAL) AS amount FROM t01a11" + filters.where();
            query.params = filters.params();
            query.sortable = {"a1", "a2", "a3", "amount"};
            query.sums = {{"amount", "SUM(amount)"}};
            auto result = RunPagedList(db(), query, page);
            return PagedReply(*this, result, page).dump();
        } catch (const BadRequest&) {
            return ReplyText(2, msg::kBadInput);
        }
    }

    // Saves the settings listed in "Records" in one transaction.
    std::string Add(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        SaveTransaction tx(db());
        try {
            for (const auto& row : request->find("Records") ? request->find("Records")->items() : std::vector<Json>{})
                tx.exec(row.S("sql").empty() ? "INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', ?, ?)" : row.S("sql"),
                        {row.S("a2"), row.S("a3")});
            if (!tx.Commit()) return ReplyText(2, msg::kSaveFailed);
        } catch (const std::exception&) {
            tx.Rollback();
            return ReplyText(2, msg::kSaveFailed);
        }
        return ReplyText(0, msg::kSaved);
    }

    std::string DoOthers(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        Json reply = Reply(0, "回显");
        reply["echo"] = request->S("text");
        return reply.dump();
    }
};

const ModuleFacadeSpec kSpec{
    .className = "TFrameTest",
    .title = "框架测试",
    .serves = {"GetList", "Add", "DoOthers", "Delete"},
    .makeDataAccess = [] { return std::make_unique<TFrameTest_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
