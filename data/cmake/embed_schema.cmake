# cmake -DOUT=<file.cpp> -DFILES=<a.sql|b.sql|...> -DSTEPS=<0002-x.sql|...> -P embed_schema.cmake
#
# Writes the book's schema files (version 1) and its upgrade steps into a
# source file, so that the data module can bring an older book forward and
# knows the layout of every version. The file is rewritten only when its
# text changes.
function(embed_list function_name files)
  string(APPEND text "const std::vector<SchemaFile>& ${function_name}() {\n")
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
  string(APPEND text "    };\n    return files;\n}\n\n")
  set(text "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" steps "${STEPS}")
set(text "// Made by the build from db/schema/*.sql and db/upgrade/*.sql.\n")
string(APPEND text "#include \"data/booklayout.h\"\n\nnamespace orvo {\n\n")
embed_list(DeliveredSchemaFiles "${files}")
embed_list(DeliveredUpgradeFiles "${steps}")
string(APPEND text "}  // namespace orvo\n")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
