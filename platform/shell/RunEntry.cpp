// corvane-rundll: loads a shared library and calls one of its exported entries with a command-line
// text, the way a helper process runs a library's entry point in another session.
//
//     corvane-rundll LIBRARY ENTRY [TEXT]
//
// The entry has the shape void entry(void* window, void* instance, const char* text, int show);
// only the text carries information. Exit status 0 when the entry was called.

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

using Entry = void (*)(void*, void*, const char*, int);

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: corvane-rundll LIBRARY ENTRY [TEXT]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "corvane-rundll: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(library, argv[2]));
    if (!entry) {
        std::fprintf(stderr, "corvane-rundll: %s has no entry %s\n", argv[1], argv[2]);
        dlclose(library);
        return 1;
    }
    entry(nullptr, nullptr, argc == 4 ? argv[3] : "", 5 /* shown */);
    dlclose(library);
    return 0;
}
