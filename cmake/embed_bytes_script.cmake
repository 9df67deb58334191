# Run by lilan_embed_bytes: writes OUTPUT, a C++ file defining NAMESPACE::NAME from INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} at build time; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {

const unsigned char kBytes[${byte_count}] = {
  ${bytes}
};

}  // namespace

const ByteSet ${NAME}(kBytes, kBytes + sizeof kBytes);

}  // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
