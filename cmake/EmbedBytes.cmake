# Embeds a file in a library as a constant ByteSet, regenerated whenever the file changes:
#   lilan_embed_bytes(<target> INPUT <file> HEADER <include> NAMESPACE <ns> NAME <constant>)
set(LILAN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_bytes_script.cmake)

function(lilan_embed_bytes target)
  cmake_parse_arguments(ARG "" "INPUT;HEADER;NAMESPACE;NAME" "" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_${ARG_NAME}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_INPUT} -DOUTPUT=${output} -DHEADER=${ARG_HEADER}
            -DNAMESPACE=${ARG_NAMESPACE} -DNAME=${ARG_NAME} -P ${LILAN_EMBED_SCRIPT}
    DEPENDS ${ARG_INPUT} ${LILAN_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_INPUT} as ${ARG_NAMESPACE}::${ARG_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
