// Feeds arbitrary bytes to the XML document model. Beyond not crashing, a document that loads
// must write text that loads again and writes the same text (the writer's output is always
// well-formed and stable).

#include "shared/xml/XmlDocument.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::XmlDocument doc;
    doc.LoadFromMemory(data, size, "fuzz");
    if (!doc.GetRoot()) {
        if (doc.GetErrorText().empty() && size > 0) std::abort(); // a failure must say why
        return 0;
    }
    const std::string text = doc.ToText();
    corvane::XmlDocument again;
    again.LoadFromMemory(text.data(), text.size());
    if (!again.GetRoot()) {
        std::fprintf(stderr, "written text does not load: %s\n%s\n", again.GetErrorText().c_str(),
                     text.c_str());
        std::abort();
    }
    if (again.ToText() != text) {
        std::fprintf(stderr, "text changed on the second round:\n%s\n---\n%s\n", text.c_str(),
                     again.ToText().c_str());
        std::abort();
    }
    (void)doc.GetValue("MainSettings\\Application\\Caption");
    return 0;
}
