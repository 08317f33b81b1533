# The Kestrin engine for a game of one's own: find_package(KestrinEngine CONFIG REQUIRED), then
# target_link_libraries(mygame PRIVATE Kestrin::engine).
include(CMakeFindDependencyMacro)

# The engine draws through curses with wide characters; its headers never include curses, so a
# game needs only to link it.
set(_kestrin_need_wide ${CURSES_NEED_WIDE})
set(CURSES_NEED_WIDE TRUE)
find_dependency(Curses)
set(CURSES_NEED_WIDE ${_kestrin_need_wide})
unset(_kestrin_need_wide)

if(NOT TARGET Kestrin::curses)
    add_library(Kestrin::curses INTERFACE IMPORTED)
    set_target_properties(Kestrin::curses PROPERTIES INTERFACE_LINK_LIBRARIES "${CURSES_LIBRARIES}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/KestrinEngineTargets.cmake)
