# Writes the bytes of INPUT as a C++ source defining FUNCTION (declared in
# HEADER) that returns them; run at build time by wx_embed_file
# (cmake/embed.cmake):
#   cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DFUNCTION=... -P embed_file.cmake
# The bytes go in as numbers, so no character of the file needs escaping and
# none is changed on the way.
foreach(v INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "embed_file.cmake: ${v} is not set")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes a line, each as 0xNN.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE ${OUTPUT} "// Generated from ${INPUT} at build time: edit that file.
#include \"${HEADER}\"

namespace {
constexpr unsigned char kBytes[] = {
${bytes}};
}  // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes}; }
")
