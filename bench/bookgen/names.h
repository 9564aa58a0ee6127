// Plausible Chinese names for the generated base data: drugs, suppliers,
// pharmacies and their groups, staff, warehouses, banks. Names repeat now
// and then, as they do in a real book (one drug from several makers).
#pragma once

#include <string>

#include "bench/bookgen/context.h"

namespace orvo::bookgen::names {

struct Named {
    std::string name;
    std::string shortName;  // "" when the kind has none
};

struct DrugName {
    std::string name;       // e.g. 阿莫西林胶囊
    std::string shortName;  // e.g. 阿莫西林
    std::string strength;   // e.g. 0.25g×24粒
    std::string maker;      // e.g. 华北制药
};

DrugName Drug(Rng& rng);
Named Supplier(Rng& rng);
Named CustomerGroup(int index);
Named Customer(Rng& rng);
std::string Employee(Rng& rng);
std::string Warehouse(int index);
Named InvoicingUnit(Rng& rng);
std::string Bank(int index);
// A remark of a document; "" for most of them.
const std::vector<std::string>& Remarks();

}  // namespace orvo::bookgen::names
