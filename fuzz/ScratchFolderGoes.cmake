# Runs a fuzz target that writes its inputs to a scratch folder, with that folder made under
# a place of the test's own, and fails when anything is left there once the program has
# ended: every fuzzing run would otherwise leave a folder behind in memory (/dev/shm).
#   cmake -DEXE=<fuzz target> -DINPUTS=<seeds> -DBASE=<fresh folder> -P ScratchFolderGoes.cmake
file(REMOVE_RECURSE "${BASE}")
file(MAKE_DIRECTORY "${BASE}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "SKYWAY_FUZZ_SCRATCH=${BASE}" "${EXE}" "${INPUTS}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
file(GLOB left "${BASE}/*")
file(REMOVE_RECURSE "${BASE}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} ${INPUTS} failed (${status}):\n${output}")
endif()
if(NOT output MATCHES "Running: ")
  message(FATAL_ERROR "${EXE} ran no input:\n${output}")
endif()
if(left)
  message(FATAL_ERROR "the scratch folder was left behind: ${left}")
endif()
