// fontconfig loses a few bytes while it parses its configuration files (inside FcInit, in every
// program that uses it). The font code calls FcInit with the leak checker disabled, so those
// bytes are not counted at all (matching a suppression costs a symbolisation at the exit); this
// suppression tells the leak checker of the sanitizer builds to ignore that library on any other
// path into it. The hook is read by LeakSanitizer and unused otherwise.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
