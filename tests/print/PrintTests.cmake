# What the print tests of every folder share, included by tests/ before any of them.
#
# The print tests print on real queues of private CUPS schedulers that ctest starts before
# them and stops after them. The schedulers live in a short folder under /tmp: a local socket
# path is limited to 107 bytes, and the queues' filters run as user lp, who may not be able to
# reach the build tree.
string(SHA1 buildHash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${buildHash}" 0 12 buildHash)
set(KYUSEI_PRIVATE_CUPS_DIR "/tmp/kyusei-cups-${buildHash}" CACHE PATH
    "Folder of the print tests' private CUPS schedulers")
set(privateCupsScript "${CMAKE_CURRENT_LIST_DIR}/private-cupsd.sh")

# kyusei_private_cups(FIXTURE [--no-queues]): a ctest fixture that runs a scheduler in
# ${KYUSEI_PRIVATE_CUPS_DIR}/FIXTURE; see private-cupsd.sh for its queues.
function(kyusei_private_cups fixture)
    set(folder "${KYUSEI_PRIVATE_CUPS_DIR}/${fixture}")
    add_test(NAME ${fixture}Start COMMAND bash "${privateCupsScript}" start "${folder}" ${ARGN})
    set_tests_properties(${fixture}Start PROPERTIES FIXTURES_SETUP ${fixture})
    add_test(NAME ${fixture}Stop COMMAND bash "${privateCupsScript}" stop "${folder}")
    set_tests_properties(${fixture}Stop PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()

kyusei_private_cups(PrivateCups)
kyusei_private_cups(PrivateCupsEmpty --no-queues)

# kyusei_print_test(NAME FIXTURE fixture SOURCES files... LIBS targets...): a Qt Test that
# prints on the fixture's scheduler, and on nothing else. Tests of one scheduler run one at a
# time, as their queues write one file each.
function(kyusei_print_test name)
    cmake_parse_arguments(PARSE_ARGV 1 TEST "" "FIXTURE" "SOURCES;LIBS")
    kyusei_test(${name} SOURCES ${TEST_SOURCES} LIBS ${TEST_LIBS})
    set(folder "${KYUSEI_PRIVATE_CUPS_DIR}/${TEST_FIXTURE}")
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED ${TEST_FIXTURE}
        RESOURCE_LOCK ${TEST_FIXTURE}
        # HOME too, for a user's own default printer in ~/.cups/lpoptions.
        ENVIRONMENT_MODIFICATION
            "CUPS_SERVER=set:${folder}/sock;CUPS_SERVERROOT=set:${folder}/conf;HOME=set:${folder}/home;PRINTER=unset:;LPDEST=unset:")
endfunction()

# The print tests ask the scheduler about their jobs through libcups.
find_package(Cups REQUIRED)

# Reads what the queues printed, independently of the printing code.
add_library(printcheck STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PdfFile.cpp ${CMAKE_CURRENT_LIST_DIR}/PdfFile.h
    ${CMAKE_CURRENT_LIST_DIR}/PrintAsTheProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintAsTheProgram.h
    ${CMAKE_CURRENT_LIST_DIR}/PrintQueue.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintQueue.h
)
target_include_directories(printcheck PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Its job states are libcups' ipp_jstate_t; its page images are QImages; it prints as the
# program does, through the program's own printing.
target_link_libraries(printcheck PUBLIC Qt6::Gui Qt6::Test Cups::Cups printing reading)
