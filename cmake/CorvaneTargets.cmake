include(GoogleTest)

# corvane_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest executable; its cases are registered with CTest one by one.
# Every test gets the label "unit" unless LABELS says otherwise (e2e tests say "e2e").
function(corvane_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} corvane_testsupport GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        PROPERTIES LABELS "${T_LABELS}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# corvane_add_fuzzer(NAME SOURCES src... LIBS lib...): built only with CORVANE_FUZZ (clang).
function(corvane_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    if(CORVANE_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${name} PRIVATE ${F_LIBS})
    endif()
endfunction()
