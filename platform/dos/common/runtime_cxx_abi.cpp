// The C++ ABI entries g++ refers to for static objects with destructors and
// for pure virtual functions. A DOS program ends through int 21h AH=4Ch and
// never runs static destructors, so none is registered.
extern "C" {

void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

// Reached only through a broken object; stop here rather than run on.
void __cxa_pure_virtual() {
  for (;;) {
  }
}

}  // extern "C"
