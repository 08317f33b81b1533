# Shared by the install scripts, which run at install time.

# A folder of the layout, relative to the prefix unless absolute.
function(kestrin_install_path result dir)
    if(IS_ABSOLUTE "${dir}")
        set(${result} "${dir}" PARENT_SCOPE)
    else()
        set(${result} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# Compressed without a name or a time stamp, so the same sources give the same bytes.
function(kestrin_gzip file)
    execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
    endif()
endfunction()
