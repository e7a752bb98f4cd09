# The short run of a target that traps on one of its seeds: the run fails,
# keeps that input as crash-input in its working folder, and leaves no
# scratch folder behind. -DRUN=the target's short run, -DWORK=a folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/seeds ${WORK}/tmp)
file(WRITE ${WORK}/seeds/a "plain")
file(WRITE ${WORK}/seeds/b "TRAP here")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp ${RUN} -runs=10 ${WORK}/seeds
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the run passed a trapping input:\n${out}${err}")
endif()
if(NOT EXISTS ${WORK}/crash-input)
  message(FATAL_ERROR "the trapping input was not kept (${result}):\n${out}${err}")
endif()
file(READ ${WORK}/crash-input kept)
if(NOT kept STREQUAL "TRAP here")
  message(FATAL_ERROR "kept '${kept}' rather than the trapping input")
endif()
file(GLOB left ${WORK}/tmp/*)
if(left)
  message(FATAL_ERROR "the run left its scratch behind: ${left}")
endif()
