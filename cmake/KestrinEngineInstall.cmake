# kestrin_install_engine(COMPONENT name EXPORT set LIBDIR dir [PC_PREFIX prefix])
# One install of the engine for writers of other games, left out of a plain install: the
# libraries (the engine, and the files library it builds on, which needs no curses) in LIBDIR,
# the headers under include/kestrin, the CMake package in LIBDIR/cmake/KestrinEngine with
# targets of the export set's own, and the pkg-config file in LIBDIR/pkgconfig. The .pc
# file's prefix is PC_PREFIX, or else found from the file's own place, so that a moved prefix
# still works.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

file(GLOB KESTRIN_ENGINE_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h)
set(KESTRIN_ENGINE_CMAKE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(kestrin_install_engine)
    cmake_parse_arguments(PARSE_ARGV 0 engine "" "COMPONENT;EXPORT;LIBDIR;PC_PREFIX" "")
    set(scope COMPONENT ${engine_COMPONENT} EXCLUDE_FROM_ALL)
    set(cmake_dir ${engine_LIBDIR}/cmake/KestrinEngine)
    set(pc_dir ${engine_LIBDIR}/pkgconfig)
    set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/${engine_COMPONENT})

    install(TARGETS kestrin_engine kestrin_files EXPORT ${engine_EXPORT}
            ARCHIVE DESTINATION ${engine_LIBDIR} ${scope})
    install(FILES ${KESTRIN_ENGINE_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrin
            ${scope})
    install(EXPORT ${engine_EXPORT} FILE KestrinEngineTargets.cmake NAMESPACE Kestrin::
            DESTINATION ${cmake_dir} ${scope})
    write_basic_package_version_file(${work_dir}/KestrinEngineConfigVersion.cmake
                                     VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
    install(FILES ${KESTRIN_ENGINE_CMAKE_SOURCE_DIR}/KestrinEngineConfig.cmake
                  ${work_dir}/KestrinEngineConfigVersion.cmake
            DESTINATION ${cmake_dir} ${scope})

    if(DEFINED engine_PC_PREFIX)
        set(KESTRIN_PC_PREFIX ${engine_PC_PREFIX})
    else()
        string(REGEX REPLACE "[^/]+" ".." up ${pc_dir})
        set(KESTRIN_PC_PREFIX "\${pcfiledir}/${up}")
    endif()
    set(KESTRIN_PC_LIBDIR ${engine_LIBDIR})
    configure_file(${KESTRIN_ENGINE_CMAKE_SOURCE_DIR}/kestrin-engine.pc.in
                   ${work_dir}/kestrin-engine.pc @ONLY)
    install(FILES ${work_dir}/kestrin-engine.pc DESTINATION ${pc_dir} ${scope})
endfunction()
