# qy_library(<target> DIR <folder> [LIBS <targets...>])
# One static library per source folder; files are picked up from the folder itself.
function(qy_library target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui ${ARG_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# qy_test(<target> DIR <folder> LIBS <targets...> [ALONE <gtest filter>])
# One GoogleTest program per test folder, run through CTest. The tests that ALONE matches ("*": all)
# run with no other test beside them: those that start the built programs and wait on the browser
# engine, and those that load the machine (kills, injected faults), as the fuzz targets do.
function(qy_test target)
  cmake_parse_arguments(ARG "" "DIR;ALONE" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qy_testsupport GTest::gtest GTest::gmock)
  set(env "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;QY_TEST_DATA=${QY_DATA_BUILD_DIR};QY_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QTWEBENGINE_DISABLE_SANDBOX=1")
  set(rest)
  if(ARG_ALONE)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_ALONE}"
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 RUN_SERIAL TRUE)
    if(ARG_ALONE STREQUAL "*")
      return()
    endif()
    set(rest TEST_FILTER "-${ARG_ALONE}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${rest}
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
