# Compiler settings shared by every target, and the helper that declares a core library.

add_library(qs_options INTERFACE)
target_compile_options(qs_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(QS_WERROR)
  target_compile_options(qs_options INTERFACE -Werror)
endif()
if(QS_SANITIZE)
  target_compile_options(qs_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(qs_options INTERFACE -fsanitize=address,undefined)
endif()
if(QS_TSAN)
  target_compile_options(qs_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qs_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(qs_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# qs_core_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# declares a static core library with the project's options. Headers are included by
# their path from the source root ("foundation/base/guid.h").
function(qs_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC qs_options ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# qs_test_executable(NAME SOURCES ... DEPS ...) declares one subsystem's GoogleTest
# executable and registers its tests with CTest.
function(qs_test_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qs_options ${ARG_DEPS} qs_testsupport GTest::gtest_main
                                        GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QS_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
