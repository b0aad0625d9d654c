// Drives the meta-job store with arbitrary sequences of adds and removes over a tiny alphabet (so
// GUIDs overlap, nest and repeat), and checks pairing against the plain rule it shortcuts: the
// first added meta-job whose non-empty GUID occurs in the page text. Removal takes the first
// added meta-job of exactly that GUID.

#include "corvane-serv/MetaJobStore.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using corvane::serv::MetaJob;
using corvane::serv::MetaJobStore;

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to `most` characters of the alphabet.
    std::u16string Text(size_t most) {
        static constexpr char16_t kAlphabet[] = {u'A', u'B', u'{', u'}'};
        std::u16string text(Byte() % (most + 1), u'A');
        for (auto& c : text)
            c = kAlphabet[Byte() % 4];
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The plain rule, over the store's own list.
std::optional<MetaJob> FirstOccurring(const std::vector<MetaJob>& jobs,
                                      const std::u16string& text) {
    for (const auto& job : jobs)
        if (!job.guid.empty() && text.find(job.guid) != std::u16string::npos) return job;
    return std::nullopt;
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    MetaJobStore store(nullptr);
    std::vector<MetaJob> model; // what the store should hold, in order
    int serial = 0;
    while (!input.Empty()) {
        const uint8_t op = input.Byte() % 3;
        if (op == 0) {
            // The text tells the meta-jobs apart; it need not parse.
            const std::string number = std::to_string(serial++);
            MetaJob job{input.Text(6),
                        u"<Job N=\"" + std::u16string(number.begin(), number.end()) + u"\"/>"};
            store.Add(job.guid, job.xml);
            model.push_back(job);
        } else if (op == 1) {
            const std::u16string guid = input.Text(6);
            bool expected = false;
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->guid == guid) {
                    model.erase(it);
                    expected = true;
                    break;
                }
            Check(store.Remove(guid) == expected, "Remove disagrees");
        } else {
            const std::u16string text = input.Text(40);
            const auto found = store.FindInText(text);
            const auto expected = FirstOccurring(model, text);
            Check(found.has_value() == expected.has_value(), "FindInText found or missed wrongly");
            if (found)
                Check(found->guid == expected->guid && found->xml == expected->xml,
                      "FindInText took another meta-job than the first added");
        }
        Check(store.Count() == model.size(), "Count disagrees");
    }
    const auto snapshot = store.Snapshot();
    Check(snapshot.size() == model.size(), "Snapshot size disagrees");
    for (size_t i = 0; i < model.size(); ++i)
        Check(snapshot[i].guid == model[i].guid && snapshot[i].xml == model[i].xml,
              "Snapshot order disagrees");
    return 0;
}
