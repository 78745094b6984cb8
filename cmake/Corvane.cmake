# Each folder under src/ is one module. Its non-widget code (what the CLI and
# the tests may link) is every .cpp directly in the folder and becomes
# corvane_<module>; its windows live in the folder's ui/ sub-folder and become
# corvane_<module>_ui, which links the non-widget library.
#
# corvane_module(<module> LINKS <deps...> [UI_LINKS <deps...>])
function(corvane_module module)
  cmake_parse_arguments(ARG "" "" "LINKS;UI_LINKS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB core_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER core_sources EXCLUDE REGEX "/main\\.cpp$")
  if(core_sources)
    add_library(corvane_${module} STATIC ${core_sources})
    target_include_directories(corvane_${module} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(corvane_${module} PUBLIC ${ARG_LINKS} PRIVATE corvane_warnings)
  endif()
  file(GLOB ui_sources CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h)
  if(ui_sources)
    add_library(corvane_${module}_ui STATIC ${ui_sources})
    target_include_directories(corvane_${module}_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
    set(core_link "")
    if(core_sources)
      set(core_link corvane_${module})
    endif()
    target_link_libraries(corvane_${module}_ui PUBLIC ${core_link} ${ARG_UI_LINKS} Qt6::Widgets
                          PRIVATE corvane_warnings)
  endif()
endfunction()

# corvane_tests(<module> LINKS <deps...> [UI_LINKS <deps...>]): the *_test.cpp
# files of tests/<module>/ become <module>_tests, those of tests/<module>/ui/
# become <module>_ui_tests. Cases are registered with CTest one by one. The
# shared test main runs them on the offscreen Qt platform and sets
# CORVANE_BIN_DIR (the built programs), CORVANE_TEST_TMP (a scratch folder of
# the build tree) and CORVANE_SOURCE_DIR unless the caller set them.
function(corvane_tests module)
  cmake_parse_arguments(ARG "" "" "LINKS;UI_LINKS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB core_tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB ui_tests CONFIGURE_DEPENDS ${dir}/ui/*_test.cpp)
  if(core_tests)
    corvane_test_executable(${module}_tests "${core_tests}" "${ARG_LINKS}")
  endif()
  if(ui_tests)
    corvane_test_executable(${module}_ui_tests "${ui_tests}" "${ARG_UI_LINKS}")
  endif()
endfunction()

function(corvane_test_executable name sources links)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${links} corvane_test_main corvane_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
