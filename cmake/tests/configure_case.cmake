# cmake -DFIXTURE=<dir> -DBINARY=<dir> -DGENERATOR=<g> -DCASE=<name> -DEXPECT=<regex> -P configure_case.cmake
# Configures the fixture for one case: "good" must succeed, every other case must fail with a
# message matching EXPECT.
execute_process(
  COMMAND ${CMAKE_COMMAND} --fresh -S ${FIXTURE} -B ${BINARY} -G ${GENERATOR} -DCASE=${CASE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \t]*\n[ \t]*" " " text "${out}${err}")  # CMake wraps long messages
if(CASE STREQUAL "good")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the good fixture failed to configure:\n${out}${err}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "case ${CASE} configured although it breaks the rules:\n${out}${err}")
elseif(NOT text MATCHES "${EXPECT}")
  message(FATAL_ERROR "case ${CASE} failed without the expected message (${EXPECT}):\n${out}${err}")
endif()
