// The name a Linux program was started under, for its usage lines: the
// programs are installed as tuneyard-setup and tuneyard-notice but built as
// setup and notice.
#pragma once

#include <string.h>

// The last part of argv[0], or fallback when there is none.
inline const char* ProgramName(const char* argv0, const char* fallback) {
  if (argv0 == nullptr || argv0[0] == '\0') return fallback;
  const char* slash = strrchr(argv0, '/');
  const char* name = slash != nullptr ? slash + 1 : argv0;
  return name[0] != '\0' ? name : fallback;
}
