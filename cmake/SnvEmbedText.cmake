# cmake -DINPUT=file -DOUTPUT=out.cpp -DSYMBOL=name -P SnvEmbedText.cmake
# Writes a C++ source defining `const char SYMBOL[]` with the file's bytes and
# `const int SYMBOLSize`.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){32})" "\\1\n" bytes "${bytes}")
set(body "// Generated at build time; do not edit.\n")
string(APPEND body "extern const char ${SYMBOL}[];\nextern const int ${SYMBOL}Size;\n")
string(APPEND body "const char ${SYMBOL}[] = {\n${bytes}0};\nconst int ${SYMBOL}Size = ${size};\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
