// orvo-mark-triggers: prints the book's mark triggers as the family table's
// watches make them (base/book/mark_triggers.h), the text an upgrade step
// takes when a watch changes.
#include <iostream>

#include "base/book/mark_triggers.h"
#include "data/sqlite_start.h"

int main() {
    orvo::StartSqlite();
    for (const orvo::MarkTrigger& trigger : orvo::MarkTriggers()) std::cout << trigger.sql << ";\n\n";
    return 0;
}
