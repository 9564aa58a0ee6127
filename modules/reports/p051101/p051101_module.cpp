// The accrual statistics per handler, expense account and accrual object.
#include <memory>

#include "base/kit/report_family.h"
#include "core/package_exports.h"
#include "modules/reports/common/accrual_statistics.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

class Tp051101_db : public TORVO_DbAccess_Custom {
public:
    std::string GetList(const std::string& json) override {
        return fundreports::AccrualStatistics(*this, json, true);
    }
};

const reports::ReportRegistration kRegistration("p051101", [] { return std::make_unique<Tp051101_db>(); });

}  // namespace
