#include "platform/com/BusNames.h"

namespace corvane::com {

namespace {
// Bus name elements allow letters, digits and underscores: the braces go, dashes become '_'.
std::string NameElement(const platform::Guid& g) {
    std::string text = g.toString();
    std::string out;
    for (char c : text) {
        if (c == '{' || c == '}') continue;
        out += c == '-' ? '_' : c;
    }
    return out;
}
} // namespace

std::string BusNameForClass(const CLSID& clsid) {
    return "org.corvane.Class_" + NameElement(clsid);
}

std::string BusNameForApp(const IID& appId) {
    return "org.corvane.App_" + NameElement(appId);
}

} // namespace corvane::com
