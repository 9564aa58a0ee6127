/*
 * Expands one tree code into the codes of its whole subtree, and turns a code list into SQL text
 * with matching parameters. Both subtree look-ups share a helper that finds the row's bh and then
 * selects by that prefix. An empty result passed on to MakeSqlInList becomes a list that matches
 * no row.
 */
#include "base/book/code_lists.h"

#include "base/book/connection.h"
#include "common/dataset.h"
#include "common/log.h"

namespace orvo {

namespace {

// Escapes LIKE's wildcards and the escape character itself, so a bh of 01_2 becomes 01\_2 and its
// underscore matches only an underscore.
std::string escapeLike(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The codes of a tree row and of every row below it.
std::vector<std::string> subtreeCodes(TORVO_BaseDataModule& db, const char* table, const char* codeColumn,
                                      const std::string& code) {
    if (code.empty()) return {};
    try {
        DataSet q;
        const std::string t(table), c(codeColumn);
        if (db.ExeSQL(q, "SELECT bh FROM " + t + " WHERE " + c + " = ? ORDER BY id LIMIT 1", SqlParams{code}) <= 0)
            return {};  // an unknown code selects nothing
        const std::string bh = q.field("bh").asString();
        if (bh.empty()) return {code};  // no place in the tree: the row alone
        DataSet rows;
        // The prefix also matches the starting row: bh 0102 gives the pattern 0102%, which finds
        // 0102 and 010203 but not 0103.
        if (db.ExeSQL(rows, "SELECT " + c + " AS code FROM " + t + " WHERE bh LIKE ? ESCAPE '\\' ORDER BY id DESC",
                      SqlParams{escapeLike(bh) + "%"}) <= 0)
            return {};
        std::vector<std::string> codes;
        codes.reserve(rows.recordCount());
        for (std::size_t r = 0; r < rows.recordCount(); ++r)
            codes.push_back(DataSet::textForm(rows.cell(static_cast<int>(r), 0), FieldType::String));
        return codes;
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return {};
    }
}

}  // namespace

std::vector<std::string> GetSonKhdm(const std::string& khdm, TORVO_BaseDataModule* db) {
    if (khdm.empty()) return {};
    return subtreeCodes(UseDataModule(db), "t01a02", "khdm", khdm);
}

std::vector<std::string> GetSubKmdmStr(const std::string& kmdm, TORVO_BaseDataModule* db) {
    if (kmdm.empty()) return {};
    return subtreeCodes(UseDataModule(db), "t01a08", "kmdm", kmdm);
}

SqlInList MakeSqlInList(const std::vector<std::string>& codes) {
    SqlInList list;
    if (codes.empty()) {
        // A comparison with NULL is never true, and NOT IN (NULL) is not true either, so a negated
        // filter also selects nothing.
        list.sql = "(NULL)";
        return list;
    }
    list.sql = "(";
    for (const auto& c : codes) {
        // The parameters are still empty only at the first code, so two codes give (?,?) with two
        // values in the same order.
        list.sql += list.params.empty() ? "?" : ",?";
        list.params.emplace_back(c);
    }
    list.sql += ")";
    return list;
}

std::string GetKhdmSubStr(std::string_view text) {
    return text.empty() ? std::string() : std::string(text.substr(1));
}

bool IsContainUnderline(std::string_view text) { return text.find('_') != std::string_view::npos; }

}  // namespace orvo
