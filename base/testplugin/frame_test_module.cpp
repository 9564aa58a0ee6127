// A module package built only for the tests: it travels the whole road a
// real package does (registry, loading, dispatch by name) and serves a
// small list and save over the settings table.
#include "base/kit/action.h"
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
        return RunAction(json, {}, [&](const Json& request) {
            const auto page = PageRequest::Read(request);
            Filters filters;
            filters.equals("a1", request.S("a1"));
            ListQuery query;
            query.inner = "SELECT id, a1, a2, a3, CAST(a3 AS REAL) AS amount FROM t01a11" + filters.where();
            query.params = filters.params();
            query.sortable = {"a1", "a2", "a3", "amount"};
            query.sums = {{"amount", "SUM(amount)"}};
            auto result = RunPagedList(db(), query, page);
            return PagedReply(*this, result, page);
        });
    }

    // Saves the settings listed in "Records" in one transaction.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kSaveFailed)}, [&](const Json& request) {
            SaveTransaction tx(db());
            if (const Json* records = request.find("Records"))
                for (const auto& row : records->items())
                    tx.exec(row.S("sql").empty() ? "INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', ?, ?)" : row.S("sql"),
                            {row.S("a2"), row.S("a3")});
            if (!tx.Commit()) throw std::runtime_error("the settings were not saved");
            return Reply(0, msg::kSaved);
        });
    }

    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {}, [](const Json& request) {
            Json reply = Reply(0, "回显");
            reply["echo"] = request.S("text");
            return reply;
        });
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
