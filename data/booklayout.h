// The layout of a book: the tables (with their columns), indexes, views and
// triggers its schema records. A book restored from a file must have the
// layout of the book the program is delivered with, object for object: no
// object of its own (a trigger that deletes customers, a changed view) and
// none missing (a file holding only the settings table).
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace orvo {

// One schema file of the delivered book, as the build embeds it.
struct SchemaFile {
    const char* name;
    const char* sql;
};
// The delivered book's schema files (db/schema/*.sql, in the order the
// build applies them): the layout of version 1.
const std::vector<SchemaFile>& DeliveredSchemaFiles();
// The upgrade steps' files (db/upgrade/*.sql, in order; data/bookversion.h).
const std::vector<SchemaFile>& DeliveredUpgradeFiles();

// Compares the layout of the database open on `db` with the expected one.
// Objects are matched by name (without regard to letter case) and must be of
// the same kind, on the same table, with the same definition; definitions
// are compared without regard to letter case, blanks and comments outside
// quoted texts and names. Rows are not looked at, nor SQLite's own objects.
// Answers "" when the layouts agree, else a message naming the first
// differences. The check reads only the schema table: nothing of the file
// (a view, a trigger) runs. The expected layout is that of the given
// version (data/bookversion.h): version 1's schema with the statements of
// every step up to it; without one, the current version's.
std::string CompareBookLayout(sqlite3* db);
std::string CompareBookLayout(sqlite3* db, int version);

// The layout CompareBookLayout expects, whatever the version: the delivered
// book's unless a schema text is set here (the data package's own tests use
// a small book); an empty text brings the delivered one back.
void SetExpectedBookSchema(std::string schemaSql);

// A definition as CompareBookLayout compares it.
std::string NormaliseDefinition(const std::string& sql);

}  // namespace orvo
