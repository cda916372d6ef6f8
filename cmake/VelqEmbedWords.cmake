# Script mode (cmake -P): turns a little-endian binary file into a C++ source that
# defines an array of 32-bit words, so the data reads the same on any host.
#   -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAMESPACE=<c++ namespace> -DSYMBOL=<array name>
foreach(_var INPUT OUTPUT NAMESPACE SYMBOL)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "VelqEmbedWords: ${_var} is not set")
    endif()
endforeach()

file(SIZE "${INPUT}" _size)
math(EXPR _remainder "${_size} % 4")
if(NOT _remainder EQUAL 0)
    message(FATAL_ERROR "VelqEmbedWords: ${INPUT} is ${_size} bytes, not a whole number of words")
endif()
math(EXPR _word_count "${_size} / 4")

file(READ "${INPUT}" _hex HEX)
# Bytes b0 b1 b2 b3 of each word, least significant first, become 0xb3b2b1b0u.
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u,\n" _words "${_hex}")
get_filename_component(_input_name "${INPUT}" NAME)

file(WRITE "${OUTPUT}.tmp"
    "// Generated at build time from ${_input_name}; edit the data file, not this one.\n"
    "#include <cstdint>\n\n"
    "namespace ${NAMESPACE}\n{\n"
    "extern const std::uint32_t ${SYMBOL}[${_word_count}];\n"
    "const std::uint32_t ${SYMBOL}[${_word_count}] = {\n${_words}};\n"
    "} // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
