# cmake -DIN=<compile_commands.json> -DOUT=<copy> -DDROP=<flag;flag> -P ToolingDatabase.cmake
# Copies the compile database without the g++-only flags of the 16-bit
# objects, so that clang tooling (clang-tidy, clangd) takes every entry, the
# DOS sources included.
file(READ ${IN} database)
foreach(flag ${DROP})
  string(REPLACE " ${flag}" "" database "${database}")
endforeach()
file(WRITE ${OUT} "${database}")
