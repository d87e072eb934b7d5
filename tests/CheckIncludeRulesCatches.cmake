cmake_minimum_required(VERSION 3.25)
# The include-rule check's negative cases, run on a copy of src/ and tools/ in WORK: the copy as
# it is passes; each case below changes one file, and the check must fail and name the fault.
# ROOT is the project, RULES and CHECK as for CheckIncludeRules.cmake.
file(REMOVE_RECURSE ${WORK})
file(COPY ${ROOT}/src ${ROOT}/tools DESTINATION ${WORK})

set(check_rules ${RULES})
function(run_check out_result out_output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${check_rules} -DROOT=${WORK} -P ${CHECK}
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
expect_rejected("the model includes the client, and the message says why it may not"
    src/model/CParInterface.cpp "" "#include \"modbus/CModbusInterface.h\""
    "src/model/CParInterface.cpp includes modbus/CModbusInterface.h: model may include foundation (the parameter and device model is plain data")
expect_rejected("the model includes an editor"
    src/model/CDevType.cpp "" "#include <ui/CParEdit.h>"
    "src/model/CDevType.cpp includes ui/CParEdit.h")
expect_rejected("the foundation includes a tool by a relative path"
    src/foundation/CFileWriter.cpp "" "#include \"../../tools/cli/CommandSupport.h\""
    "src/foundation/CFileWriter.cpp includes ../../tools/cli/CommandSupport.h")
expect_rejected("the foundation includes the client"
    src/foundation/CResourceDatabase.cpp "" "#include \"modbus/CModbusInterface.h\""
    "src/foundation/CResourceDatabase.cpp includes modbus/CModbusInterface.h: foundation may include no other folder")
expect_rejected("the core includes a window"
    src/connection/CMonitorPoll.cpp "" "#include \"connection/widgets/CMonitorDialog.h\""
    "src/connection/CMonitorPoll.cpp includes connection/widgets/CMonitorDialog.h")
expect_rejected("the core includes a window helper"
    src/app/ConfigurationFile.cpp "" "#include \"widgets/DialogTexts.h\""
    "src/app/ConfigurationFile.cpp includes widgets/DialogTexts.h")
expect_rejected("the client includes the application"
    src/modbus/CModbusCrc.cpp "" "#include \"app/DeviceIdentity.h\""
    "src/modbus/CModbusCrc.cpp includes app/DeviceIdentity.h")
expect_rejected("the simulator shares the client's framing"
    tools/devsim/CSimRtuServer.cpp "" "#include \"modbus/CModbusCrc.h\""
    "tools/devsim/CSimRtuServer.cpp includes modbus/CModbusCrc.h")
expect_rejected("a window helper includes a window"
    src/widgets/ErrorReport.cpp "" "#include \"connection/widgets/CMonitorDialog.h\""
    "src/widgets/ErrorReport.cpp includes connection/widgets/CMonitorDialog.h")
expect_rejected("a connection window includes the main window"
    src/connection/widgets/CConnectDialog.cpp "" "#include \"app/widgets/CKORVADlg.h\""
    "src/connection/widgets/CConnectDialog.cpp includes app/widgets/CKORVADlg.h")
expect_rejected("a new folder without rules"
    src/trace/CTrace.h "" "#pragma once"
    "src/trace/CTrace.h: folder 'trace' has no include rules")

# The tree states no exception, so the fixture states one of its own: the client may take one
# header of app. While a file includes it the check passes; once nothing does, the check must
# name the exception with its reason, so that no exception outlives its use.
file(READ ${RULES} rules)
set(check_rules ${WORK}/rules-with-exception.cmake)
file(WRITE ${check_rules} "${rules}"
    "list(APPEND KORVA_ALLOWED_HEADERS \"modbus|app/DeviceIdentity.h\")\n"
    "set(\"KORVA_REASON_modbus__app/DeviceIdentity.h\" \"the fixture's own reason\")\n")
set(user ${WORK}/src/modbus/CModbusCrc.cpp)
file(READ ${user} original)
file(WRITE ${user} "${original}#include \"app/DeviceIdentity.h\"\n")
run_check(result output)
if(NOT result EQUAL 0)
    list(APPEND failures "a stated exception in use is refused:\n${output}")
endif()
file(WRITE ${user} "${original}")
run_check(result output)
set(expected "korva_allow_include(modbus app/DeviceIdentity.h) is no longer needed (its reason: the fixture's own reason)")
string(FIND "${output}" "${expected}" found)
if(result EQUAL 0 OR found EQUAL -1)
    list(APPEND failures "an exception outlives its include: expected a failure naming '${expected}', got (${result}):\n${output}")
endif()

file(REMOVE_RECURSE ${WORK})
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
