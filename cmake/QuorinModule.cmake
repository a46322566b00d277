# One library target per module directory: include/<namespace>/, src/, tests/.
#
#   quorin_module(<target>
#     LEVEL <n>             0 = base; a module may depend only on project modules of a lower LEVEL
#     DEPS <...>            PUBLIC: project modules and outside targets its public headers need
#     PRIVATE_DEPS <...>    used only by its src/ (e.g. cairo, ICU, sqlite)
#     SOURCES <...>         generated sources, if any
#     TEST_DEPS <...>       test executable only (oracles, test-support libraries)
#     TEST_PROPERTIES <...>  CTest properties of every discovered test (LABELS, ENVIRONMENT, ...)
#     FOLDERS <...>)        its own layers, lowest first: folders of src/ and include/<namespace>/
#
#   quorin_test_support(<target> LEVEL <n> DEPS <...> [PRIVATE_DEPS <...>])
#     A library that only test executables link (through TEST_DEPS), never the program.
#
# quorin_check_modules(), called once at the end of the top-level CMakeLists.txt, refuses the
# configuration on
#   - an edge between project modules that is not strictly downward in LEVEL,
#   - a file of a module that includes a header of a project module it does not declare
#     (public headers: DEPS; src/: DEPS, PRIVATE_DEPS; tests/: also TEST_DEPS),
#   - in a module with FOLDERS, a public header or src/ file that lies outside those folders or
#     includes one of the module's headers from a later folder (by name or through "../"),
#   - a toolkit target (facilities/, glimra/, vitrel/, sholt/) whose link closure reaches a
#     quorin-* target,
#   - a program library that links a test oracle or a test-support library.
# The include scan reads only #include lines and runs on every configure (scripts/test always
# configures), so an edit that adds an include is caught by the next configure.

set_property(GLOBAL PROPERTY QUORIN_PRODUCT_TARGETS "")
set_property(GLOBAL PROPERTY QUORIN_MODULES "")
set_property(GLOBAL PROPERTY QUORIN_TEST_TARGETS "")

# Families whose targets must stay free of the astronomy program.
set(QUORIN_TOOLKIT_FAMILIES facilities glimra vitrel sholt)

function(_quorin_register target kind dir level deps private_deps test_deps folders)
  if(NOT level MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${target} (${dir}/CMakeLists.txt) needs LEVEL <n>: 0 for base, "
                        "otherwise one more than the highest LEVEL among the modules it uses")
  endif()
  get_property(known GLOBAL PROPERTY QUORIN_MODULES)
  if(target IN_LIST known)
    message(FATAL_ERROR "module ${target} is declared twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORIN_MODULES ${target})
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_KIND "${kind}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_DIR "${dir}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_LEVEL "${level}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_DEPS "${deps}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_PRIVATE_DEPS "${private_deps}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_TEST_DEPS "${test_deps}")
  set_property(GLOBAL PROPERTY QUORIN_MODULE_${target}_FOLDERS "${folders}")
endfunction()

# Creates the library: STATIC with sources, INTERFACE with headers only, nothing before either
# has landed. Sets <out_var> to the kind made (STATIC, INTERFACE or empty).
function(_quorin_add_library target out_var)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/include/*.hpp ${dir}/include/*.h)
  if(srcs OR M_SOURCES)
    add_library(${target} STATIC ${srcs} ${M_SOURCES})
    if(IS_DIRECTORY ${dir}/include)
      target_include_directories(${target} PUBLIC ${dir}/include)
    endif()
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    set(${out_var} STATIC PARENT_SCOPE)
  elseif(headers)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir}/include)
    target_link_libraries(${target} INTERFACE ${M_DEPS} ${M_PRIVATE_DEPS})
    set(${out_var} INTERFACE PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)  # a module whose first files have not landed yet
  endif()
endfunction()

# Most of a file's compile time is the headers it parses and the templates they instantiate, so
# a module's sources (and its tests) are compiled several to a translation unit (QUORIN_UNITY).
# Test files weigh more each, so fewer share one: a batch stays short enough to spread over cores.
# A project that includes this file without the top-level options builds without batches.
function(quorin_unity target batch)
  if(QUORIN_UNITY AND batch)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

function(quorin_module target)
  cmake_parse_arguments(M "" "LEVEL;TEST_BATCH" "DEPS;PRIVATE_DEPS;SOURCES;TEST_DEPS;TEST_PROPERTIES;FOLDERS"
                        ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorin_module(${target}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  _quorin_register(${target} module "${dir}" "${M_LEVEL}" "${M_DEPS}" "${M_PRIVATE_DEPS}"
                   "${M_TEST_DEPS}" "${M_FOLDERS}")
  _quorin_add_library(${target} kind DEPS ${M_DEPS} PRIVATE_DEPS ${M_PRIVATE_DEPS} SOURCES ${M_SOURCES})
  if(NOT kind)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORIN_PRODUCT_TARGETS ${target})
  if(kind STREQUAL "STATIC")
    quorin_unity(${target} "${QUORIN_UNITY_BATCH}")
    if(M_SOURCES)
      # Generated tables are large on their own.
      set_source_files_properties(${M_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(QUORIN_BUILD_TESTS AND tests)
    add_executable(${target}-tests ${tests})
    # Tests may reach the module's internal headers.
    if(IS_DIRECTORY ${dir}/src)
      target_include_directories(${target}-tests PRIVATE ${dir}/src)
    endif()
    target_link_libraries(${target}-tests PRIVATE ${target} ${M_PRIVATE_DEPS} ${M_TEST_DEPS}
                          GTest::gtest_main GTest::gmock)
    quorin_use_test_pch(${target}-tests)
    # A module whose test files are each heavy sets a smaller TEST_BATCH.
    if(NOT M_TEST_BATCH)
      set(M_TEST_BATCH "${QUORIN_UNITY_TEST_BATCH}")
    endif()
    quorin_unity(${target}-tests "${M_TEST_BATCH}")
    set_property(GLOBAL APPEND PROPERTY QUORIN_TEST_TARGETS ${target}-tests)
    if(M_TEST_PROPERTIES)
      gtest_discover_tests(${target}-tests DISCOVERY_TIMEOUT 60 PROPERTIES ${M_TEST_PROPERTIES})
    else()
      gtest_discover_tests(${target}-tests DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

function(quorin_test_support target)
  cmake_parse_arguments(M "" "LEVEL" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorin_test_support(${target}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  _quorin_register(${target} test-support "${CMAKE_CURRENT_SOURCE_DIR}" "${M_LEVEL}"
                   "${M_DEPS}" "${M_PRIVATE_DEPS}" "" "")
  _quorin_add_library(${target} kind DEPS ${M_DEPS} PRIVATE_DEPS ${M_PRIVATE_DEPS})
endfunction()

# One precompiled header (GoogleTest and the standard library) shared by every test executable:
# built once, in its own small target, and reused by the others.
if(QUORIN_BUILD_TESTS AND QUORIN_TEST_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/quorin-test-pch.cpp "// holds the tests' precompiled header\n")
  add_library(quorin-test-pch OBJECT ${CMAKE_BINARY_DIR}/quorin-test-pch.cpp)
  target_link_libraries(quorin-test-pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(quorin-test-pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <array> <cmath> <cstdint> <cstring> <expected> <filesystem> <fstream>
    <functional> <map> <memory> <optional> <set> <span> <sstream> <string> <string_view>
    <unordered_map> <utility> <variant> <vector>)
endif()

function(quorin_use_test_pch target)
  if(TARGET quorin-test-pch)
    target_precompile_headers(${target} REUSE_FROM quorin-test-pch)
  endif()
endfunction()

# --- checks -------------------------------------------------------------------------------------

# Sets <out_var> to the link path "start -> ... -> t" to the first target t matching <regex>
# reached through LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES, or to "" if none is.
function(_quorin_find_in_closure out_var start regex)
  set(seen ${start})
  set(queue ${start})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT t STREQUAL start AND t MATCHES "${regex}")
      set(path ${t})
      string(MAKE_C_IDENTIFIER "${t}" id)
      while(DEFINED via_${id})
        set(t ${via_${id}})
        string(MAKE_C_IDENTIFIER "${t}" id)
        list(PREPEND path ${t})
      endwhile()
      list(JOIN path " -> " joined)
      set(${out_var} "${joined}" PARENT_SCOPE)
      return()
    endif()
    get_target_property(real ${t} ALIASED_TARGET)
    if(NOT real)
      set(real ${t})
    endif()
    set(links "")
    get_target_property(type ${real} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(l ${real} LINK_LIBRARIES)
      if(l)
        list(APPEND links ${l})
      endif()
    endif()
    get_target_property(l ${real} INTERFACE_LINK_LIBRARIES)
    if(l)
      list(APPEND links ${l})
    endif()
    foreach(n IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" n "${n}")
      if(TARGET "${n}" AND NOT n IN_LIST seen)
        list(APPEND seen ${n})
        string(MAKE_C_IDENTIFIER "${n}" id)
        set(via_${id} ${t})
        list(APPEND queue ${n})
      endif()
    endforeach()
  endwhile()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

# Appends one message, given in pieces (without semicolons), to the list <errors>.
macro(_quorin_error)
  string(CONCAT _quorin_msg ${ARGN})
  list(APPEND errors "${_quorin_msg}")
endmacro()

function(_quorin_directories out_var dir)
  set(all ${dir})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subs)
    _quorin_directories(more ${s})
    list(APPEND all ${more})
  endforeach()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()

# Sets <out_var> to the folder a path of the module in <dir> lies in: the first folder below src/
# or below include/<namespace>/, "" for a path directly in either or elsewhere.
function(_quorin_folder out_var dir path)
  file(RELATIVE_PATH rel ${dir} ${path})
  if(rel MATCHES "^(src|include/[^/]+)/([^/]+)/")
    set(${out_var} ${CMAKE_MATCH_2} PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()

function(quorin_check_modules)
  get_property(modules GLOBAL PROPERTY QUORIN_MODULES)
  set(errors "")

  # Which module owns each top-level folder under include/.
  foreach(m IN LISTS modules)
    get_property(dir GLOBAL PROPERTY QUORIN_MODULE_${m}_DIR)
    file(GLOB names RELATIVE ${dir}/include LIST_DIRECTORIES true ${dir}/include/*)
    foreach(ns IN LISTS names)
      if(IS_DIRECTORY ${dir}/include/${ns})
        list(APPEND owners_${ns} ${m})
        list(APPEND namespaces ${ns})
      endif()
    endforeach()
  endforeach()
  if(namespaces)
    list(REMOVE_DUPLICATES namespaces)
    list(JOIN namespaces "|" ns_alternatives)
  endif()

  foreach(m IN LISTS modules)
    get_property(kind GLOBAL PROPERTY QUORIN_MODULE_${m}_KIND)
    get_property(dir GLOBAL PROPERTY QUORIN_MODULE_${m}_DIR)
    get_property(level GLOBAL PROPERTY QUORIN_MODULE_${m}_LEVEL)
    get_property(deps GLOBAL PROPERTY QUORIN_MODULE_${m}_DEPS)
    get_property(private_deps GLOBAL PROPERTY QUORIN_MODULE_${m}_PRIVATE_DEPS)
    get_property(test_deps GLOBAL PROPERTY QUORIN_MODULE_${m}_TEST_DEPS)
    get_property(folders GLOBAL PROPERTY QUORIN_MODULE_${m}_FOLDERS)
    list(JOIN folders ", " folder_names)
    file(RELATIVE_PATH rel_dir ${CMAKE_SOURCE_DIR} ${dir})

    # Levels: every declared project module lies strictly below. A test executable is a leaf,
    # so test-support libraries in TEST_DEPS may sit at any level.
    foreach(d IN LISTS deps private_deps test_deps)
      if(NOT d IN_LIST modules)
        continue()
      endif()
      get_property(d_kind GLOBAL PROPERTY QUORIN_MODULE_${d}_KIND)
      get_property(d_level GLOBAL PROPERTY QUORIN_MODULE_${d}_LEVEL)
      if(d_kind STREQUAL "test-support")
        if(NOT d IN_LIST test_deps)
          _quorin_error("${m} (${rel_dir}/CMakeLists.txt) links the test-support library ${d} "
                             "outside TEST_DEPS: only test executables may use it")
        endif()
        continue()
      endif()
      if(NOT d_level LESS level)
        _quorin_error("${m} (LEVEL ${level}) depends on ${d} (LEVEL ${d_level}), which is not "
                           "below it (${rel_dir}/CMakeLists.txt): a module may use only modules of "
                           "a lower LEVEL")
      endif()
    endforeach()

    # Includes: each project header a file names belongs to a module it declares.
    if(NOT ns_alternatives)
      continue()
    endif()
    foreach(part include src tests)
      if(part STREQUAL "include")
        set(allowed ${m} ${deps})
        set(hint "public headers may use only DEPS")
      elseif(part STREQUAL "src")
        set(allowed ${m} ${deps} ${private_deps})
        set(hint "add it to DEPS if the public headers need it, else to PRIVATE_DEPS")
      else()
        set(allowed ${m} ${deps} ${private_deps} ${test_deps})
        set(hint "add it to TEST_DEPS")
      endif()
      # FOLDERS bind public headers and src/, not tests/. Of the relative includes only "../"
      # can leave a file's folder, so the scan reads those as well.
      set(ranked "")
      set(prefixes "${ns_alternatives}")
      if(folders AND NOT part STREQUAL "tests")
        set(ranked ${folders})
        string(APPEND prefixes "|\\.\\.")
      endif()
      file(GLOB_RECURSE files ${dir}/${part}/*.hpp ${dir}/${part}/*.h ${dir}/${part}/*.cpp)
      foreach(f IN LISTS files)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
        set(rank -1)  # the file's place in FOLDERS; -1 skips the folder check of its includes
        if(ranked)
          _quorin_folder(folder ${dir} ${f})
          list(FIND ranked "${folder}" rank)
          if(rank EQUAL -1)
            _quorin_error("${rel} lies outside the folders ${folder_names} declared for ${m} "
                          "(${rel_dir}/CMakeLists.txt)")
          endif()
        endif()
        file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${prefixes})/")
        foreach(line IN LISTS lines)
          string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" path "${line}")
          string(REGEX REPLACE "/.*$" "" ns "${path}")
          set(owner ${owners_${ns}})
          list(LENGTH owner n)
          if(n GREATER 1)  # two modules share a folder name: the one holding the file owns it
            set(owner "")
            foreach(o IN LISTS owners_${ns})
              get_property(o_dir GLOBAL PROPERTY QUORIN_MODULE_${o}_DIR)
              if(EXISTS ${o_dir}/include/${path})
                set(owner ${o})
              endif()
            endforeach()
          endif()
          if(owner AND NOT owner IN_LIST allowed)
            _quorin_error("${rel} includes <${path}> of ${owner}, which ${m} does not declare "
                               "for ${part}/ (${rel_dir}/CMakeLists.txt): ${hint}")
          endif()
          # Folders: a header of the module itself comes from the file's folder or an earlier one.
          if(rank EQUAL -1)
            continue()
          elseif(ns STREQUAL "..")
            get_filename_component(base ${f} DIRECTORY)
            cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE included)
            set(shown "\"${path}\"")
          elseif(owner STREQUAL m)
            set(included ${dir}/include/${path})
            set(shown "<${path}>")
          else()
            continue()
          endif()
          _quorin_folder(to ${dir} ${included})
          list(FIND ranked "${to}" to_rank)
          if(to_rank GREATER rank)
            _quorin_error("${rel} includes ${shown}: ${folder} comes before ${to}, so it may not "
                          "include it")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()

  # The toolkit never reaches the astronomy program.
  _quorin_directories(dirs ${CMAKE_SOURCE_DIR})
  list(JOIN QUORIN_TOOLKIT_FAMILIES "|" families)
  foreach(d IN LISTS dirs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${d})
    if(NOT rel MATCHES "^(${families})/")
      continue()
    endif()
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      _quorin_find_in_closure(path ${t} "^quorin-")
      if(path)
        _quorin_error("${t} (${rel}/CMakeLists.txt) reaches a quorin-* target (${path}): "
                      "toolkit targets must not depend on the astronomy program")
      endif()
    endforeach()
  endforeach()

  # Oracles and test-support libraries stay in the test executables.
  set(test_only "^PkgConfig::(ERFA|SWE)$")
  foreach(m IN LISTS modules)
    get_property(kind GLOBAL PROPERTY QUORIN_MODULE_${m}_KIND)
    if(kind STREQUAL "test-support" AND TARGET ${m})
      string(APPEND test_only "|^${m}$")
    endif()
  endforeach()
  get_property(products GLOBAL PROPERTY QUORIN_PRODUCT_TARGETS)
  foreach(t IN LISTS products)
    get_target_property(libs ${t} LINK_LIBRARIES)
    foreach(l IN LISTS libs)
      if(l MATCHES "^(lib)?(ERFA|erfa|SWE|swe)$")
        _quorin_error("${t} links the test oracle ${l}: oracles belong in test executables only")
      endif()
    endforeach()
    _quorin_find_in_closure(path ${t} "${test_only}")
    if(path)
      _quorin_error("${t} reaches a test-only library (${path}): oracles and test support "
                    "belong in test executables only")
    endif()
  endforeach()

  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Module dependencies break the house rules:\n  ${text}")
  endif()
endfunction()
