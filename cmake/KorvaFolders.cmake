# The source folders of the product and the rules between them, stated where each folder's
# sources are listed.
#
#   korva_folder(<folder> [ALLOWS <folder>...] REASON <text> SOURCES <file>...)
#       <folder> is the path below src/ (model, app/widgets) or below the project (tools/cli).
#       Its files may include headers of their own folder and of the ALLOWS folders only.
#       REASON says what the folder is and why it may use no more; the check's failure message
#       quotes it beside each forbidden include. Like every CMake string, it holds no semicolon.
#       SOURCES are the folder's files, relative to the current CMakeLists.txt; the list is
#       returned in <folder>_sources with "/" as "_", for example model_sources or
#       app_widgets_sources. Use one file per line, alphabetical.
#   korva_allow_include(<folder> <header> REASON <text>)
#       One header of a folder the rules do not allow, with the reason it is needed there. None
#       is stated today: a header that a lower folder needs belongs in a lower folder.
#   korva_require_listed(<directory>)
#       Fails the configure step when a .cpp or .h file below <directory> is named by no
#       korva_folder call, so that a new file is a decision and never silently left unbuilt.
#
# tests/CheckIncludeRules.cmake checks the includes against these rules (the CTest test
# core.IncludeRules).

set_property(GLOBAL PROPERTY KORVA_FOLDERS "")
set_property(GLOBAL PROPERTY KORVA_LISTED_FILES "")
set_property(GLOBAL PROPERTY KORVA_ALLOWED_HEADERS "")

function(korva_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "REASON" "ALLOWS;SOURCES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "korva_folder(${folder}): unexpected ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_REASON)
        message(FATAL_ERROR "korva_folder(${folder}) needs a REASON")
    endif()
    if(arg_REASON MATCHES ";")
        message(FATAL_ERROR "korva_folder(${folder}): the REASON must not hold a semicolon")
    endif()
    get_property(folders GLOBAL PROPERTY KORVA_FOLDERS)
    if(folder IN_LIST folders)
        message(FATAL_ERROR "korva_folder(${folder}) is stated twice")
    endif()
    set_property(GLOBAL APPEND PROPERTY KORVA_FOLDERS ${folder})
    set_property(GLOBAL PROPERTY KORVA_ALLOWS_${folder} "${arg_ALLOWS}")
    set_property(GLOBAL PROPERTY KORVA_REASON_${folder} "${arg_REASON}")
    set(files)
    foreach(source IN LISTS arg_SOURCES)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
            message(FATAL_ERROR "korva_folder(${folder}): ${source} does not exist")
        endif()
        list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KORVA_LISTED_FILES ${files})
    string(REPLACE "/" "_" name ${folder})
    set(${name}_sources ${arg_SOURCES} PARENT_SCOPE)
endfunction()

function(korva_allow_include folder header)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "REASON" "")
    if(NOT arg_REASON)
        message(FATAL_ERROR "korva_allow_include(${folder} ${header}) needs a REASON")
    endif()
    set_property(GLOBAL APPEND PROPERTY KORVA_ALLOWED_HEADERS "${folder}|${header}")
    set_property(GLOBAL PROPERTY "KORVA_REASON_${folder}__${header}" "${arg_REASON}")
endfunction()

function(korva_require_listed directory)
    file(GLOB_RECURSE present CONFIGURE_DEPENDS ${directory}/*.cpp ${directory}/*.h)
    get_property(listed GLOBAL PROPERTY KORVA_LISTED_FILES)
    set(unlisted)
    foreach(file IN LISTS present)
        if(NOT file IN_LIST listed)
            list(APPEND unlisted ${file})
        endif()
    endforeach()
    if(unlisted)
        list(JOIN unlisted "\n  " text)
        message(FATAL_ERROR "Source files that no korva_folder() list names (add each to the "
            "list of its folder in the CMakeLists.txt that builds it, or remove it):\n  ${text}")
    endif()
endfunction()

# Writes the stated rules to <file> for the include check.
function(korva_write_include_rules file)
    get_property(folders GLOBAL PROPERTY KORVA_FOLDERS)
    get_property(headers GLOBAL PROPERTY KORVA_ALLOWED_HEADERS)
    set(text "# Written by cmake/KorvaFolders.cmake from the korva_folder() calls.\n")
    string(APPEND text "set(KORVA_FOLDERS \"${folders}\")\n")
    foreach(folder IN LISTS folders)
        get_property(allows GLOBAL PROPERTY KORVA_ALLOWS_${folder})
        get_property(reason GLOBAL PROPERTY KORVA_REASON_${folder})
        string(APPEND text "set(\"KORVA_ALLOWS_${folder}\" \"${allows}\")\n")
        string(APPEND text "set(\"KORVA_REASON_${folder}\" [==[${reason}]==])\n")
    endforeach()
    string(APPEND text "set(KORVA_ALLOWED_HEADERS \"${headers}\")\n")
    foreach(entry IN LISTS headers)
        string(REPLACE "|" "__" key "${entry}")
        get_property(reason GLOBAL PROPERTY "KORVA_REASON_${key}")
        string(APPEND text "set(\"KORVA_REASON_${key}\" [==[${reason}]==])\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
