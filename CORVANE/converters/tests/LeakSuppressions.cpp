// fontconfig keeps its default language list and configuration in caches it never frees; under
// the leak sanitizer they are not the importer's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
