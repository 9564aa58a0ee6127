// The layout version of a book, and the steps that bring an older book
// forward.
//
// A book records its layout version in SQLite's user_version. Version 1 is
// the layout db/schema/*.sql and db/rows/*.sql build. Every later change of
// the layout is a step: the file db/upgrade/NNNN-<name>.sql takes a book of
// version NNNN-1 to version NNNN. A step is its statements, applied in
// order, then, when the file has a line "-- code: <name>", the code
// registered under that name (RegisterUpgradeCode), which may rebuild
// stored rows from the book's documents; all of it in one transaction with
// the new version number, so a step is applied whole or not at all. The
// delivered book is version 1 with every step's statements applied (it has
// no documents for a step's code to work on).
//
// A book made before versions were recorded says 0; it is version 1 when
// its layout is exactly version 1's, and of no known version otherwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace orvo {

class TORVO_BaseDataModule;

struct UpgradeStep {
    int version = 0;     // the version the step brings a book to
    std::string name;    // the file name, "0002-stock-totals.sql"
    std::string sql;     // its statements
    std::string code;    // the name of its code, "" for none
};

// The steps, in order of version; the data package's tests may add some
// after the delivered ones (SetTestUpgradeSteps).
std::vector<UpgradeStep> UpgradeSteps();
// The version of the delivered book: 1 + the number of steps.
int CurrentBookVersion();

// Code a step runs after its statements, inside the step's transaction, on
// the book being brought forward. False (with the reason in `error`), or a
// thrown exception, fails the step.
using UpgradeCode = std::function<bool(TORVO_BaseDataModule& book, std::string& error)>;
void RegisterUpgradeCode(const std::string& name, UpgradeCode code);
// The code registered under `name`; empty when none is.
UpgradeCode UpgradeCodeNamed(const std::string& name);

// For tests: steps that follow the delivered ones (version numbers going
// on from the last delivered step); empty for none.
void SetTestUpgradeSteps(std::vector<UpgradeStep> steps);

// What the recorded version of the book open on `db` says. `refusal` is
// "" when this program can open it (after applying the steps after
// `version`), else the message that says why not: a book of a later
// program, or of no known version.
struct BookVersion {
    int version = 0;
    std::string refusal;
};
BookVersion ReadBookVersion(sqlite3* db);
// The version as recorded (user_version), -1 when it cannot be read.
int RecordedBookVersion(sqlite3* db);

// The parsed name of a step file: its version, or 0 when the name is not
// NNNN-<name>.sql with NNNN from 0002.
int StepVersionOfName(const std::string& fileName);

}  // namespace orvo
