cmake_minimum_required(VERSION 3.25)
# The game module's global is for the few that have no owner to ask: counts
# the files under code/ that name gGame outside comments and strings, and
# fails above the limit.
#   cmake -DSOURCE_DIR=<repository> -DLIMIT=<files> -P GameGlobal.cmake
file(GLOB_RECURSE files "${SOURCE_DIR}/code/*.h" "${SOURCE_DIR}/code/*.cpp")
set(found)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  # Block comments, strings and character literals, then line comments.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "''" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  if(text MATCHES "(^|[^A-Za-z0-9_])gGame([^A-Za-z0-9_]|$)")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    list(APPEND found "${rel}")
  endif()
endforeach()
list(LENGTH found count)
list(JOIN found "\n  " listed)
if(count GREATER LIMIT)
  message(FATAL_ERROR "gGame is named in ${count} files under code/, more than ${LIMIT}:\n  ${listed}")
endif()
message(STATUS "gGame in ${count} files under code/ (limit ${LIMIT})")
