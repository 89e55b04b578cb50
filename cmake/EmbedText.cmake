# embed_text(<target> NAMESPACE <ns> HEADER <include path> FILES <files...>)
# Compiles the files into <target> as string constants; the header is included
# as <include path> (relative to the build's generated folder).
function(embed_text target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/generated")
  set(header "${root}/${ARG_HEADER}")
  string(REGEX REPLACE "\\.h$" ".cpp" source "${header}")
  set(inputs "")
  foreach(file IN LISTS ARG_FILES)
    list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND ${CMAKE_COMMAND} "-DINPUTS=${inputs}" -DNAMESPACE=${ARG_NAMESPACE} "-DOUTPUT_HEADER=${header}"
            "-DOUTPUT_SOURCE=${source}" "-DHEADER_INCLUDE=${ARG_HEADER}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Embedding ${ARG_HEADER}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}" "${header}")
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
