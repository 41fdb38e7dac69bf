/*
 * Names the broken property on stderr, then ends the process.
 */
#include <stdio.h>
#include <stdlib.h>

#include "tests/fuzz/fuzz_input.h"

void FuzzFailure(const char* what) {
  fprintf(stderr, "fuzz property broken: %s\n", what);
  // Never returns, as [[noreturn]] demands.
  abort();
}
