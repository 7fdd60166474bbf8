// fontconfig loses a few bytes while it parses its configuration files (inside FcInit, in every
// program that uses it); the leak checker of the sanitizer builds is told to ignore that library
// only. The hook is read by LeakSanitizer and unused otherwise.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
