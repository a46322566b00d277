# Published data sets become constant C++ tables in the build tree.
if(NOT IS_DIRECTORY "${QUORIN_DATA_DIR}")
  message(FATAL_ERROR
    "Data folder not found: ${QUORIN_DATA_DIR}\n"
    "Set -DQUORIN_DATA_DIR=<folder holding erfa-series/ and the other data sets>.")
endif()
set(QUORIN_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${QUORIN_GENERATED_DIR}")

# quorin_generate_table(<out-var> KIND <kind> INPUT <path relative to the data folder> OUTPUT <file name>)
# Runs the table generator at build time; it checks the row counts and fails the build on a mismatch.
function(quorin_generate_table out_var)
  cmake_parse_arguments(G "" "KIND;INPUT;OUTPUT" "" ${ARGN})
  set(in "${QUORIN_DATA_DIR}/${G_INPUT}")
  if(NOT EXISTS "${in}")
    message(FATAL_ERROR "Data file missing: ${in} (needed for the ${G_KIND} table)")
  endif()
  set(out "${QUORIN_GENERATED_DIR}/${G_OUTPUT}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND quorin-datagen ${G_KIND} "${in}" "${out}"
    DEPENDS quorin-datagen "${in}"
    COMMENT "Generating ${G_OUTPUT} from ${G_INPUT}"
    VERBATIM)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
