# cmake -DINPUT=file -DOUTPUT=header -DNAME=IDENTIFIER -DNAMESPACE=ns -P embed_text.cmake
# Writes the file's text as a raw string constant; the header changes only
# when the text does.
file(READ ${INPUT} text)
if(text MATCHES "\\)EMBED\"")
  message(FATAL_ERROR "${INPUT} holds the raw string's end marker")
endif()
set(content "#pragma once\n\n// Generated from ${INPUT}; edit that file.\n\nnamespace ${NAMESPACE} {\n\ninline constexpr const char* ${NAME} = R\"EMBED(${text})EMBED\";\n\n} // namespace ${NAMESPACE}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
