cmake_minimum_required(VERSION 3.25)
# The include-rule check's negative cases, run on a copy of src/ and tools/ in WORK: the copy as
# it is passes; each case below changes one file, and the check must fail and name the fault.
# ROOT is the project, RULES and CHECK as for CheckIncludeRules.cmake.
file(REMOVE_RECURSE ${WORK})
file(COPY ${ROOT}/src ${ROOT}/tools DESTINATION ${WORK})

function(run_check out_result out_output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${RULES} -DROOT=${WORK} -P ${CHECK}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
run_check(result output)
if(NOT result EQUAL 0)
    list(APPEND failures "the unchanged copy fails:\n${output}")
endif()

# expect_rejected(<why> <file> <text to replace, or "" to append> <new text> <expected message>)
function(expect_rejected why file old new expected)
    set(path ${WORK}/${file})
    set(original "")
    if(EXISTS ${path})
        file(READ ${path} original)
    endif()
    if(old STREQUAL "")
        file(WRITE ${path} "${original}${new}\n")
    else()
        string(REPLACE "${old}" "${new}" changed "${original}")
        if(changed STREQUAL original)
            set(failures ${failures} "${why}: '${old}' is not in ${file}" PARENT_SCOPE)
            return()
        endif()
        file(WRITE ${path} "${changed}")
    endif()
    run_check(result output)
    if(original STREQUAL "")
        file(REMOVE ${path})
    else()
        file(WRITE ${path} "${original}")
    endif()
    string(FIND "${output}" "${expected}" found)
    if(result EQUAL 0 OR found EQUAL -1)
        set(failures ${failures} "${why}: expected a failure naming '${expected}', got (${result}):\n${output}" PARENT_SCOPE)
    endif()
endfunction()

expect_rejected("the model includes the monitor"
    src/model/CParValue.h "" "#include \"connection/CMonitorPoll.h\""
    "src/model/CParValue.h includes connection/CMonitorPoll.h")
expect_rejected("the model includes an editor"
    src/model/CDevType.cpp "" "#include <ui/CParEdit.h>"
    "src/model/CDevType.cpp includes ui/CParEdit.h")
expect_rejected("the core includes a tool by a relative path"
    src/app/CFileWriter.cpp "" "#include \"../../tools/cli/CommandSupport.h\""
    "src/app/CFileWriter.cpp includes ../../tools/cli/CommandSupport.h")
expect_rejected("the core includes a window"
    src/connection/CMonitorPoll.cpp "" "#include \"connection/widgets/CMonitorDialog.h\""
    "src/connection/CMonitorPoll.cpp includes connection/widgets/CMonitorDialog.h")
expect_rejected("the client takes a header of app beyond its stated exceptions"
    src/modbus/CModbusCrc.cpp "" "#include \"app/DeviceIdentity.h\""
    "src/modbus/CModbusCrc.cpp includes app/DeviceIdentity.h")
expect_rejected("the simulator shares the client's framing"
    tools/devsim/CSimRtuServer.cpp "" "#include \"modbus/CModbusCrc.h\""
    "tools/devsim/CSimRtuServer.cpp includes modbus/CModbusCrc.h")
expect_rejected("a connection window includes the main window"
    src/connection/widgets/CConnectDialog.cpp "" "#include \"app/widgets/CKORVADlg.h\""
    "src/connection/widgets/CConnectDialog.cpp includes app/widgets/CKORVADlg.h")
expect_rejected("a new folder without rules"
    src/trace/CTrace.h "" "#pragma once"
    "src/trace/CTrace.h: folder 'trace' has no include rules")
expect_rejected("an exception outlives its include"
    src/modbus/CModbusTcpTransport.cpp "#include \"connection/CTimerThread.h\"" ""
    "korva_allow_include(modbus connection/CTimerThread.h) is no longer needed")

file(REMOVE_RECURSE ${WORK})
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
