// Timings of the document forms and base-data pages no other benchmark
// loads, on a large generated book, each through the dispatch beside the
// statements that call ran, recorded and run again bare on the same file
// (bench/replay.h):
//   - a form's GetList loading one document: the busiest of its kind in the
//     book (the most lines; the latest for a document of one row); the
//     accrual and commission rule forms' check whether the latest rule is in
//     use (GetSingle) and the accounts the accrual rule form offers;
//   - the base-data pages: operators, categories, the chart of accounts,
//     departments, system settings, suppliers, warehouses, invoicing units,
//     employees, the salary, stock, payable and receivable openings (the
//     last two paged: first, middle and last page).
// A summary of both times and their ratio follows, and for each call that
// misses its aim (under 50 ms; a paged list's page also within 3 times the
// bare work) its slowest statements with their query plans.
//
//   build/bench/document_forms_bench [<book file>] [--benchmark_filter=...]
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied, so nothing changes it. Without one, a smaller book with every
// kind of document is made first (replay::SizeEveryKind). The run is skipped
// when a package it loads is not built.
#include "bench/replay.h"

using namespace orvo;

namespace {

namespace replay = benchkit::replay;

// A form: the query that picks its document (the values it answers replace
// $1, $2 in the request) and the request.
struct Form {
    const char* model;
    const char* pick;
    const char* request;
    const char* suffix = "";  // tells two forms of one package apart
    const char* action = "GetList";
};

// The busiest document of a head table's type by its lines in a line table.
#define BUSIEST(head, lines, type)                                                                  \
    "SELECT a.djbh FROM " head " a JOIN " lines " b ON b.djbh = a.djbh WHERE a.djtypebh = '" type \
    "' GROUP BY a.djbh ORDER BY count(*) DESC, a.djbh LIMIT 1"

const Form kForms[] = {
    {"Tp010102", BUSIEST("t02a01", "t02a02", "102"), R"({"djbh":"$1"})"},
    {"Tp010103", "SELECT djbh FROM t02a03 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp010201", BUSIEST("t02a01", "t02a02", "103"), R"({"djbh":"$1"})"},
    {"Tp010202", BUSIEST("t02a01", "t02a02", "104"), R"({"djbh":"$1"})"},
    {"Tp020102", BUSIEST("t03a01", "t03a02", "203"), R"({"djbh":"$1"})"},
    {"Tp020302",
     "SELECT djbh, xsmxguid FROM t03a06 WHERE ifnull(zydm, '') <> '' GROUP BY djbh, xsmxguid "
     "ORDER BY count(*) DESC, djbh LIMIT 1",
     R"({"djbh":"$1","xsmxguid":"$2"})"},
    {"Tp020501", "SELECT djbh FROM t03a09 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp030201", "SELECT djbh FROM t03a11 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp030301", BUSIEST("t03a12", "t03a13", "701"), R"({"djbh":"$1"})"},
    {"Tp030302", BUSIEST("t03a12", "t03a13", "702"), R"({"djbh":"$1"})"},
    {"Tp040101", BUSIEST("t04a01", "t04a02", "801"), R"({"djbh":"$1"})"},
    {"Tp040102", "SELECT djbh FROM t04a03 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1",
     R"({"fb":"2","djbh":"$1"})", "/deduction"},
    {"Tp040102", "SELECT kpdwdm FROM t04a01 GROUP BY kpdwdm ORDER BY count(*) DESC, kpdwdm LIMIT 1",
     R"({"fb":"1","kpdwdm":"$1"})", "/open invoices"},
    {"Tp040202", "SELECT djbh FROM t04a11 WHERE djtypebh = '802' ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp040301", "SELECT djbh FROM t04a15 ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050101", BUSIEST("t05a01", "t05a03", "901"), R"({"djbh":"$1"})"},
    {"Tp050201", "SELECT djbh FROM t05a05 WHERE djtypebh = '902' ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050301", "SELECT djbh FROM t05a06 WHERE djtypebh = '903' ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050401", "SELECT djbh FROM t05a09 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050601", "SELECT gzguid FROM t05a10 ORDER BY id DESC LIMIT 1", R"({"gzguid":"$1"})", "/in use",
     "GetSingle"},
    {"Tp050601", nullptr, "{}", "/accounts", "GetTreeList"},
    {"Tp050605", "SELECT djbh FROM t05a17 ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050701", "SELECT djbh FROM t05a15 GROUP BY djbh ORDER BY count(*) DESC, djbh LIMIT 1", R"({"djbh":"$1"})"},
    {"Tp050803",
     "SELECT a.djbh, a.djdate FROM t05a26 a JOIN t05a27 b ON b.djbh = a.djbh GROUP BY a.djbh "
     "ORDER BY count(*) DESC, a.djbh LIMIT 1",
     R"({"cztype":"2","djbh":"$1","djdate":"$2"})", "/saved"},
    {"Tp050803", "SELECT max(djdate) FROM t05a26", R"({"cztype":"1","djdate":"$1"})", "/new"},
    {"Tp050901", "SELECT gzguid FROM t05a19 ORDER BY id DESC LIMIT 1", R"({"gzguid":"$1"})", "/in use",
     "GetSingle"},
    {"Tp051002", "SELECT djbh FROM t05a28 ORDER BY id DESC LIMIT 1", R"({"djbh":"$1"})"},
    // Pages of one list each, whatever the book holds.
    {"Tp050604", nullptr, "{}"},
    {"Tp050802", nullptr, "{}"},
    {"Tp050904", nullptr, "{}"},
};

// The first row of a query, every value as text; empty when it has none.
std::vector<std::string> firstRow(const std::string& sql) {
    DataSet q;
    std::vector<std::string> values;
    if (ORVO_BaseDB->ExeSQL(q, sql) <= 0) return values;
    for (int i = 0; i < q.fieldCount(); ++i) values.push_back(q.field(i).asString());
    return values;
}

std::string filled(std::string request, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "$" + std::to_string(i + 1);
        for (auto at = request.find(mark); at != std::string::npos; at = request.find(mark))
            request.replace(at, mark.size(), values[i]);
    }
    return request;
}

void RegisterForms() {
    for (const Form& form : kForms) {
        std::string request = form.request;
        if (form.pick) {
            const std::vector<std::string> picked = firstRow(form.pick);
            if (picked.empty()) {
                std::printf("%s: the book has no document for it, not timed\n", form.model);
                continue;
            }
            request = filled(request, picked);
        }
        const std::string what = "Form/" + std::string(form.model) + form.suffix;
        try {
            replay::RegisterRecorded(what, form.model, form.action, request, 50, request);
        } catch (const std::exception& e) {
            std::printf("%s: not timed: %s\n", form.model, e.what());
        }
    }
}

void RegisterBaseData() {
    for (const auto& [model, request] : std::vector<std::pair<std::string, std::string>>{
             {"TCzywh", R"({"page":1})"},
             {"TCkxx", "{}"},
             {"TFlsz", R"({"a5":1,"page":1})"},
             {"TGzqc", "{}"},
             {"Tgysxx", "{}"},
             {"TKcqc", R"({"page":1})"},
             {"Tkjkm", "{}"},
             {"Tkpdwxx", "{}"},
             {"TXtsz", R"({"page":1})"},
             {"Tbmxx", "{}"},
             {"Tzyxx", "{}"},
         }) {
        try {
            replay::RegisterRecorded("BaseData/" + model, model, "GetList", request, 50, request);
        } catch (const std::exception& e) {
            std::printf("%s: not timed: %s\n", model.c_str(), e.what());
        }
    }
    replay::RegisterListPages("BaseData/TYfqc", "TYfqc", "");
    replay::RegisterListPages("BaseData/TYsqc", "TYsqc", "");
}

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "document_forms_bench";
    bench.packages = {"Plug_p010102", "Plug_p010103", "Plug_p010201", "Plug_p010202", "Plug_p020102", "Plug_p020302",
                      "Plug_p020501", "Plug_p030201", "Plug_p030301", "Plug_p030302", "Plug_p040101", "Plug_p040102",
                      "Plug_p040202", "Plug_p040301", "Plug_p050101", "Plug_p050201", "Plug_p050301", "Plug_p050401",
                      "Plug_p050601", "Plug_p050604", "Plug_p050605", "Plug_p050701", "Plug_p050802", "Plug_p050803",
                      "Plug_p050901", "Plug_p050904", "Plug_p051002", "Plug_Ckxx", "Plug_Czywh", "Plug_Flsz",
                      "Plug_Gysxx", "Plug_Gzqc", "Plug_Kcqc", "Plug_Kjkm", "Plug_Kpdwxx", "Plug_Xtsz", "Plug_Yfqc",
                      "Plug_Ysqc", "Plug_Zyxx", "Plug_bmxx"};
    bench.generating = "a smaller one with every kind of document";
    bench.sizeBook = benchkit::replay::SizeEveryKind;
    bench.prepare = [] {
        RegisterForms();
        RegisterBaseData();
    };
    bench.summary = replay::PrintMisses;
    return benchkit::RunBench(argc, argv, bench);
}
