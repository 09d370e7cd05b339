# The console glyphs come from Debian's VGA console fonts. A small host tool
# turns them into code page 437 tables compiled into the programs, so nothing
# needs a font path at run time.
find_package(ZLIB REQUIRED)

set(WX_FONT_DIR /usr/share/consolefonts CACHE PATH "Where console-setup-linux puts its fonts")
set(WX_FONT8 ${WX_FONT_DIR}/Lat15-VGA8.psf.gz)
set(WX_FONT16 ${WX_FONT_DIR}/Lat15-VGA16.psf.gz)
foreach(f ${WX_FONT8} ${WX_FONT16})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: install console-setup-linux (scripts/setup does)")
  endif()
endforeach()

add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp ${CMAKE_SOURCE_DIR}/src/screen/cp437.cpp)
target_include_directories(fontgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
set_target_properties(fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(WX_GLYPHS_CPP ${CMAKE_BINARY_DIR}/generated/glyphs.cpp)
add_custom_command(
  OUTPUT ${WX_GLYPHS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${WX_FONT8} ${WX_FONT16} ${WX_GLYPHS_CPP}
  DEPENDS fontgen ${WX_FONT8} ${WX_FONT16}
  COMMENT "Embedding the VGA console glyphs")
