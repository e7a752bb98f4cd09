# Run by ctest before testing (from the include file tolvane_suite writes):
# lists the tests of a gtest executable and writes one ctest test per gtest
# suite, each running the whole suite in one process. A suite of more than
# SHARD_SIZE tests is split into shards.
#
# The suites matched in PLAYS keep records of what they made, which those
# matched in PLAY_READERS read: the plays set up a ctest fixture the readers
# require.
#
# In: EXE, PREFIX, OUT, ENV_LOUD, SHARD_SIZE, TIMEOUT,
# PLAYS, PLAY_READERS.

execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE status TIMEOUT 120)

set(script "")
macro(emit line)
  string(APPEND script "${line}\n")
endmacro()

function(suite_test name filter total index environment cost)
  set(env "${environment}")
  if(total GREATER 1)
    list(APPEND env "GTEST_TOTAL_SHARDS=${total}" "GTEST_SHARD_INDEX=${index}")
  endif()
  string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT} COST ${cost} "
                       "ENVIRONMENT [==[${env}]==]${fixture})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

if(NOT status EQUAL 0)
  # Shown as a failing test, so a broken executable is never a silent pass.
  string(REPLACE "]==]" "" listing_error "${listing}${listing_error}")
  emit("add_test([==[${PREFIX}.LISTING_FAILED]==] [==[${EXE}]==] --gtest_list_tests)")
  emit("set_tests_properties([==[${PREFIX}.LISTING_FAILED]==] PROPERTIES ENVIRONMENT [==[${ENV_LOUD}]==])")
  file(WRITE "${OUT}" "${script}")
  return()
endif()

# Parameter comments ("# GetParam() = ...") may hold list separators.
string(REGEX REPLACE "[;\\[\\]]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^ +(.+)$")
    set(test "${CMAKE_MATCH_1}")
    # Disabled tests (and suites) are never run, so they make no test.
    if(suite STREQUAL "" OR test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    math(EXPR count_${suite_id} "${count_${suite_id}} + 1")
  elseif(line MATCHES "^(.+)[.]$")
    set(suite "${CMAKE_MATCH_1}")
    list(LENGTH suites suite_id)
    list(APPEND suites "${suite}")
    set(count_${suite_id} 0)
  endif()
endforeach()

set(index 0)
foreach(suite IN LISTS suites)
  set(n ${count_${index}})
  set(fixture "")
  if(NOT PLAYS STREQUAL "" AND suite MATCHES "^(${PLAYS})$")
    set(fixture " FIXTURES_SETUP ${PREFIX}.plays")
  elseif(NOT PLAY_READERS STREQUAL "" AND suite MATCHES "^(${PLAY_READERS})$")
    set(fixture " FIXTURES_REQUIRED ${PREFIX}.plays")
  endif()
  # The end-to-end plays and the newcomer's campaign are the longest: started
  # first when nothing was measured yet.
  set(weight 1)
  if(suite MATCHES "EndToEnd|NewcomerCampaign")
    set(weight 50)
  endif()
  if(n GREATER 0)
    set(filter "${suite}.*")
    math(EXPR shards "(${n} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")
    math(EXPR cost "${n} * ${weight} / ${shards}")
    if(shards EQUAL 1)
      suite_test("${PREFIX}.${suite}" "${filter}" 1 0 "${ENV_LOUD}" ${cost})
    else()
      math(EXPR last "${shards} - 1")
      foreach(shard RANGE ${last})
        math(EXPR number "${shard} + 1")
        suite_test("${PREFIX}.${suite}.${number}of${shards}" "${filter}" ${shards} ${shard} "${ENV_LOUD}" ${cost})
      endforeach()
    endif()
  endif()
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUT}" "${script}")
