// The financial report family: fifteen packages, each a module class named
// T<code> over a data-access class T<code>_db, described here once as data.
//
// A member names its title and description, the actions its data-access
// class serves beyond GetList (the chart series' GetSingle, the selection
// lists' GetComboBoxData, the expense detail's DoOthers) and whether its
// GetTableConfig is its own (the detailed profit analyses build their grid
// from the chart of accounts and take the page's argument as it comes);
// every other member answers the stored grid configuration of its own class
// name whatever it is asked. The actions a member does not serve answer the
// empty text, which is also all the reduced module classes of the fund
// report, its detail and the expense detail ever answer for them.
//
// A report package holds only its data-access class:
//
//   const reports::ReportRegistration kRegistration("p051401", [] { return std::make_unique<Tp051401_db>(); });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/module/module.h"

namespace orvo::reports {

struct ReportMember {
    std::string code;                 // p051401: the model name is "T" + code
    std::string title;                // Title
    std::string description;          // Description
    std::vector<std::string> serves;  // forwarded to the data-access class
    bool ownTableConfig = false;      // GetTableConfig hands its argument on
};

// The fifteen members, in the order of the family's table.
const std::vector<ReportMember>& Members();

// The member of a code; throws std::out_of_range for a code of no member.
const ReportMember& MemberOf(std::string_view code);

using MakeDataAccess = std::function<std::unique_ptr<TORVO_DbAccess_Custom>()>;

// The module class spec of a member over its data-access class.
ModuleFacadeSpec ReportSpec(const ReportMember& member, MakeDataAccess make);

// A member's module class over a spec that outlives it: the facade, or for
// a member with its own grid configuration the facade that hands the page's
// argument to its data-access class.
std::unique_ptr<TORVO_Module_Custom> NewReportModule(const ModuleFacadeSpec& spec, bool ownTableConfig);

// Registers a member's module class and data-access class (T<code>,
// T<code>_db) for as long as the object lives; a package holds one as a
// static object.
class ReportRegistration {
public:
    ReportRegistration(std::string_view code, MakeDataAccess make);

private:
    ModuleFacadeSpec spec_;
    bool ownTableConfig_;
    ModuleClassRegistration registration_;
};

}  // namespace orvo::reports
