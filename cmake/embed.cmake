# Files the programs carry as they are (the web page) are compiled in: at build
# time cmake/embed_file.cmake writes a file's bytes into a C++ source that
# defines FUNCTION, declared in HEADER as `std::string_view FUNCTION()`. The
# file stays an ordinary file in the source tree, editing it rebuilds, and
# nothing is looked for at run time.
#
#   wx_embed_file(TARGET INPUT HEADER FUNCTION)
#   wx_embed_file(wx_net net/page.html net/web_page.h wx::webPage)
set(WX_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(wx_embed_file target input header function)
  get_filename_component(name ${input} NAME)
  set(output ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${input} -DOUTPUT=${output}
            -DHEADER=${header} -DFUNCTION=${function} -P ${WX_EMBED_SCRIPT}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${input} ${WX_EMBED_SCRIPT}
    COMMENT "Embedding ${input}")
  target_sources(${target} PRIVATE ${output})
endfunction()
