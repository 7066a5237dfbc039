# Turns text files into a C++ source that defines one std::string_view per file.
#   embed_texts(OUTPUT out.cpp NAMESPACE ns HEADER "x.h" ENTRIES name1 file1 name2 file2 ...)
# The generated file is rebuilt whenever one of the files changes.

set(VYRE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_run.cmake)

function(embed_texts)
    cmake_parse_arguments(E "" "OUTPUT;NAMESPACE;HEADER" "ENTRIES" ${ARGN})
    set(files)
    set(spec)
    list(LENGTH E_ENTRIES n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET E_ENTRIES ${i} name)
        list(GET E_ENTRIES ${j} file)
        get_filename_component(file "${file}" ABSOLUTE)
        list(APPEND files "${file}")
        string(APPEND spec "${name}=${file};")
    endforeach()
    add_custom_command(
        OUTPUT "${E_OUTPUT}"
        COMMAND ${CMAKE_COMMAND} "-DOUT=${E_OUTPUT}" "-DNS=${E_NAMESPACE}" "-DHEADER=${E_HEADER}"
                "-DSPEC=${spec}" -P "${VYRE_EMBED_SCRIPT}"
        DEPENDS ${files} "${VYRE_EMBED_SCRIPT}"
        COMMENT "Embedding ${E_NAMESPACE} texts"
        VERBATIM)
endfunction()
