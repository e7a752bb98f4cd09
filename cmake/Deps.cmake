# Lua 5.1 (float numbers) and luabind come from tools/setup.sh's cache;
# everything else from Debian's packages.
# The newest finished recipe in the cache wins; nothing is kept in CMake's
# cache so a new recipe is picked up without a fresh build folder.
unset(TOLVANE_DEPS_PREFIX CACHE)
unset(TOLVANE_DEPS_PREFIX)
if(TRUE)
  if(DEFINED ENV{TOLVANE_DEPS})
    set(_deps_root "$ENV{TOLVANE_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_deps_root "$ENV{XDG_CACHE_HOME}/tolvane/deps")
  else()
    set(_deps_root "$ENV{HOME}/.cache/tolvane/deps")
  endif()
  file(GLOB _deps_candidates LIST_DIRECTORIES true "${_deps_root}/r*")
  list(SORT _deps_candidates COMPARE NATURAL ORDER DESCENDING)
  foreach(_c IN LISTS _deps_candidates)
    if(EXISTS "${_c}/.done")
      set(TOLVANE_DEPS_PREFIX "${_c}")
      break()
    endif()
  endforeach()
endif()
if(NOT TOLVANE_DEPS_PREFIX OR NOT EXISTS "${TOLVANE_DEPS_PREFIX}/lib/liblua5.1.a")
  message(FATAL_ERROR "Lua 5.1 and luabind not found: run tools/setup.sh first")
endif()

add_library(tolvane_lua STATIC IMPORTED GLOBAL)
set_target_properties(tolvane_lua PROPERTIES
  IMPORTED_LOCATION "${TOLVANE_DEPS_PREFIX}/lib/liblua5.1.a"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${TOLVANE_DEPS_PREFIX}/include"
  INTERFACE_INCLUDE_DIRECTORIES "${TOLVANE_DEPS_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "m;${CMAKE_DL_LIBS}")
# The library is built as C++11: its scope and holder signatures use
# unique_ptr, so users must see the same declarations.
add_library(tolvane_luabind STATIC IMPORTED GLOBAL)
set_target_properties(tolvane_luabind PROPERTIES
  IMPORTED_LOCATION "${TOLVANE_DEPS_PREFIX}/lib/libluabind.a"
  INTERFACE_COMPILE_DEFINITIONS "BOOST_BIND_GLOBAL_PLACEHOLDERS;LUABIND_USE_CXX11"
  INTERFACE_LINK_LIBRARIES "tolvane_lua")

find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 x11-xcb xcb)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(Threads REQUIRED)
