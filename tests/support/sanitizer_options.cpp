// The window's tests open SDL's video in this process, which brings in the desktop's D-Bus
// library; it keeps a buffer that only its own shutdown frees, which SDL leaves to the process's
// end. The leak checker of sanitizer builds is not to count it as a fault of the tests.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
