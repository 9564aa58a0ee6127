# The SQL files of the book's layout, in the order they apply: version 1 is
# the schema files, then the reference rows, each group in name order; every
# later version is one upgrade step, db/upgrade/NNNN-<name>.sql taking a
# book of version NNNN-1 to NNNN (data/bookversion.h). Included by the data
# package, which embeds them, and by db/, which builds the delivered book.
file(GLOB ORVO_DB_SCHEMA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/schema/*.sql)
file(GLOB ORVO_DB_ROW_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/rows/*.sql)
file(GLOB ORVO_DB_UPGRADE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/upgrade/*.sql)
list(SORT ORVO_DB_SCHEMA_FILES)
list(SORT ORVO_DB_ROW_FILES)
list(SORT ORVO_DB_UPGRADE_FILES)

# Steps are numbered from 0002 without a gap: a book's version is the
# number of the last step it went through.
set(ORVO_BOOK_VERSION 1)
foreach(step IN LISTS ORVO_DB_UPGRADE_FILES)
  get_filename_component(step_name ${step} NAME)
  if(NOT step_name MATCHES "^([0-9][0-9][0-9][0-9])-[a-z0-9-]+\\.sql$")
    message(FATAL_ERROR "db/upgrade/${step_name}: a step is named NNNN-<lower-case name>.sql")
  endif()
  math(EXPR step_version "${CMAKE_MATCH_1}")
  math(EXPR ORVO_BOOK_VERSION "${ORVO_BOOK_VERSION} + 1")
  if(NOT step_version EQUAL ORVO_BOOK_VERSION)
    message(FATAL_ERROR "db/upgrade/${step_name}: expected step number ${ORVO_BOOK_VERSION}")
  endif()
endforeach()
