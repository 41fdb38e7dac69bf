// notice on Linux: the notice program over the SDL2 platform.
#include "notice/notice_flow.h"

int main() { return RunNotice(); }
