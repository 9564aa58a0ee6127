// orvo-kept-sums: prints the views and triggers the kept sums' declarations
// make (base/book/kept_sums.h), the text an upgrade step takes when a
// declaration changes.
#include <iostream>

#include "base/book/kept_sums.h"

int main() {
    for (const orvo::MadeView& view : orvo::KeptSumViews()) std::cout << view.sql << ";\n\n";
    for (const orvo::MadeTrigger& trigger : orvo::KeptSumTriggers()) std::cout << trigger.sql << ";\n\n";
    return 0;
}
