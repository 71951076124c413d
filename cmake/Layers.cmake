# Headers stay beside their sources and are included by their path from the
# tree root ("platform/dos/file.h"). The tree root itself is never on the
# include path: each library publishes only its own folder, through a staging
# directory in the build tree that holds one link to it. A target can
# therefore include only the headers of the libraries it links, and an
# include that climbs the layers fails to compile.

# layer_library(NAME DIR SOURCES files... LINKS targets... [HEADERS files...])
# publishes DIR, or with HEADERS only those files of DIR.
function(layer_library name dir)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;HEADERS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  set(stage "${CMAKE_BINARY_DIR}/include/${name}")
  if(ARG_HEADERS)
    set(links)
    foreach(h ${ARG_HEADERS})
      list(APPEND links "${dir}/${h}")
    endforeach()
  else()
    set(links "${dir}")
  endif()
  foreach(l ${links})
    get_filename_component(parent "${stage}/${l}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${stage}/${l}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${l}" "${stage}/${l}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} ${scope} "${stage}")
  if(ARG_LINKS)
    target_link_libraries(${name} ${scope} ${ARG_LINKS})
  endif()
endfunction()

# test_program(NAME SOURCES files... LINKS targets...): one GoogleTest binary whose
# cases ctest runs one by one. Every test also sees tests/support.
function(test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_support GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # tests/support sets the environment the tests read (test_environment.cpp).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
