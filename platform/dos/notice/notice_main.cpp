// notice on DOS: the notice program over BIOS and DOS services.
#include "notice/notice_flow.h"
#include "platform/dos/notice/break_keys.h"

int main() {
  IgnoreBreakKeys();
  const int code = RunNotice();
  RestoreBreakKeys();
  return code;
}
