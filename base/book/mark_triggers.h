// The book's mark triggers, made from the watches the family table declares
// (base/book/totals_families.h): one trigger per watched table and event,
// named marks_<table>_<event>. An update trigger fires on the union of the
// columns its watches name, and each of its statements marks only when a
// column of its own watch changed.
//
// The triggers reach a book through an upgrade step that holds the text
// made here (orvo-mark-triggers prints it); a test checks that the
// delivered book holds exactly these triggers, so a changed watch asks for
// a step.
#pragma once

#include <string>
#include <vector>

namespace orvo {

struct MarkTrigger {
    std::string name;
    std::string table;
    std::string sql;  // CREATE TRIGGER ... END
};

// Every mark trigger, by table (in name order), then insert, update, delete.
std::vector<MarkTrigger> MarkTriggers();

}  // namespace orvo
