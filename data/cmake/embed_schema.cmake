# cmake -DOUT=<file.cpp> -DFILES=<a.sql|b.sql|...> -P embed_schema.cmake
#
# Writes the delivered book's schema files into a source file, so that the
# data module knows the layout a restored book must have. The file is
# rewritten only when its text changes.
string(REPLACE "|" ";" files "${FILES}")
set(text "// Made by the build from db/schema/*.sql: the delivered book's schema.\n")
string(APPEND text "#include \"data/booklayout.h\"\n\nnamespace orvo {\n\n")
string(APPEND text "const std::vector<SchemaFile>& DeliveredSchemaFiles() {\n")
string(APPEND text "    static const std::vector<SchemaFile> files = {\n")
foreach(file IN LISTS files)
  file(READ "${file}" sql)
  string(FIND "${sql}" ")orvo_schema\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends the embedded schema")
  endif()
  get_filename_component(name "${file}" NAME)
  string(APPEND text "        {\"${name}\", R\"orvo_schema(${sql})orvo_schema\"},\n")
endforeach()
string(APPEND text "    };\n    return files;\n}\n\n}  // namespace orvo\n")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
