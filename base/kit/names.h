// Filling the display names of a page from the base-data cache.
//
// Names are stored encrypted and cannot be joined in SQL, so a list query
// delivers each name column as an empty constant beside its code column
// ('' AS khmc, a.khdm) and the page is filled afterwards from the cache's
// code-to-name dictionaries:
//
//   khmc <- khdm customers         spmc  <- spdm   products
//   zymc <- zydm staff             xsy   <- xsydm  staff (a line's salesman)
//   ckmc <- ckdm warehouses        gysmc <- gysdm  suppliers
//   kpdwmc <- kpdwdm invoicing units
//   kmmc <- kmdm money accounts    czymc <- czydm  operators
//   bmmc <- bmdm departments
//
// A name column is filled only when the page carries it and its code
// column; a code the dictionary lacks leaves the name empty.
#pragma once

#include <string>
#include <vector>

#include "base/book/baseinfo.h"
#include "common/dataset.h"

namespace orvo {

class TORVO_BaseDataModule;

// The cache dictionaries a name can come from.
enum class NameSource {
    Customers,
    Products,
    Staff,
    Warehouses,
    Suppliers,
    InvoicingUnits,
    MoneyAccounts,     // cash and bank accounts
    AccountFullNames,  // every account by its full name ("A-B-C")
    Operators,
    Departments,
};

class NameFiller {
public:
    // The standard name columns listed above.
    NameFiller();

    // Adds or replaces the rule of a name column: the code column it is
    // read from and the dictionaries tried in turn (a warehouse column that
    // falls back to customers: {Warehouses, Customers}).
    NameFiller& column(std::string nameColumn, std::string codeColumn, std::vector<NameSource> sources);
    // The name column holds a "\"-joined list of codes itself (a document
    // head's product list delivered as spmc): each code once, the names
    // found joined by "\" in list order.
    NameFiller& codeList(std::string nameColumn, NameSource source);
    // A column stored encrypted (a remark), decrypted in place.
    NameFiller& decrypted(std::string column);
    // Leaves a name column as the query delivered it.
    NameFiller& skip(const std::string& nameColumn);

    // Fills every row of the page. Each dictionary is read from the cache
    // once per call; `db` is passed to the cache for a rebuild (another
    // thread's connection), nullptr for the window thread's. The page is
    // left on its first row.
    void fill(DataSet& rows, TORVO_BaseDataModule* db = nullptr) const;

private:
    struct Rule {
        std::string name;
        std::string code;  // "" for a code list held in the name column
        std::vector<NameSource> sources;
    };
    std::vector<Rule> rules_;
    std::vector<std::string> decrypted_;
};

// The standard name columns of a page, filled in one call.
void FillNames(DataSet& rows, TORVO_BaseDataModule* db = nullptr);

// The names of a "\"-joined code list: each code once, codes without a
// name left out, the names joined by "\" in list order.
std::string NamesOfCodeList(const std::string& codes, const NameDic& dic);

// A name from one dictionary snapshot, "" when the code is missing.
std::string NameOf(const NameDic& dic, const std::string& code);

// A snapshot of one of the cache's dictionaries, for rows that are not a
// dataset (rows a module shapes itself); `db` as for NameFiller::fill.
// Never null; empty when the names cannot be read.
NameDicPtr NameDictionary(NameSource source, TORVO_BaseDataModule* db = nullptr);

}  // namespace orvo
