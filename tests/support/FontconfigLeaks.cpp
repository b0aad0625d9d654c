// fontconfig keeps its default language list and configuration in caches it never frees; under
// the leak sanitizer they are not ours. Listed among the sources of each test program that lays
// out text (a static library's object would not be linked in for this symbol).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
