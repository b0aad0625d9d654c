/*
 * Keeps an application's command bars in memory and mirrors them to an XML customisation file. The
 * constructor loads the file, or falls back to the built-in bars. AddBar, AddControl and Delete
 * change only memory, and Save rewrites the whole file from memory by an atomic replace. Control
 * ids are unique across the store: they are checked on load and handed out from nextId_
 * afterwards. Click routing finds sinks through those ids, and deletion flags removed objects and
 * all their descendants so holders can tell.
 */
#include "outside/office/addins/CommandBarStore.h"

#include "outside/office/addins/AddinInterfaces.h"
#include "outside/office/xml/XmlTree.h"
#include "platform/com/Variant.h"
#include "platform/paths/ReplaceFile.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace corvane::office {

namespace {

// Makes text fit inside a double-quoted XML attribute by copying its UTF-8 bytes one by one.
// Markup characters, line breaks and tabs become entities, so an attribute parser keeps line
// breaks and tabs instead of normalising them to spaces. Multi-byte sequences pass through
// unchanged, because none of their bytes equals one of these ASCII characters.
std::string Escape(std::u16string_view text) {
    std::string out;
    for (char c : platform::toUtf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writes each byte as two upper-case hex digits, high nibble first, so a byte of 0xA7 becomes "A7"
// and the result is twice as long as the input.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reverses Hex and accepts either letter case: "A7" or "a7" gives 10 * 16 + 7 = 167. An odd length
// or a non-hex character throws XmlError, which Load catches.
std::vector<uint8_t> Unhex(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw xml::XmlError("a button face holds a character that is no hexadecimal digit");
    };
    if (text.size() % 2) throw xml::XmlError("a button face has an odd number of digits");
    std::vector<uint8_t> out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(value(text[2 * i]) * 16 + value(text[2 * i + 1]));
    return out;
}

// Each control becomes one element, indented two spaces per depth level, so bars write at depth 2,
// which is four spaces. A control without items is self-closing, while a pop-up's items follow at
// depth + 1 before its closing tag. Face attributes are written only for a valid face.
void WriteControls(std::ostringstream& out, const std::vector<std::shared_ptr<CommandBarControl>>& controls,
                   int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (const auto& c : controls) {
        out << indent << "<control id=\"" << c->id << "\" type=\"" << c->type << "\" style=\""
            << c->style << "\" caption=\"" << Escape(c->caption) << "\" tag=\"" << Escape(c->tag)
            << "\" description=\"" << Escape(c->description) << "\"";
        if (c->face.valid())
            out << " faceWidth=\"" << c->face.width << "\" faceHeight=\"" << c->face.height
                << "\" face=\"" << Hex(c->face.bgr) << "\"";
        if (c->controls.empty()) {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        WriteControls(out, c->controls, depth + 1);
        out << indent << "</control>\n";
    }
}

// Gives fallback when attrInt yields nothing; a present value is narrowed to int.
int IntOf(const xml::Element& e, std::string_view name, int fallback) {
    const auto v = e.attrInt(name);
    return v ? static_cast<int>(*v) : fallback;
}

std::u16string TextOf(const xml::Element& e, std::string_view name) {
    return platform::toUtf16(std::string(e.attr(name)));
}

// Reads control elements depth first and skips other elements. ids collects every id in the whole
// file, so a missing, non-positive or repeated id anywhere throws. nextId ends one above the
// largest id: ids 3 and 7 leave it at 8.
void ReadControls(const xml::Element& parent, std::vector<std::shared_ptr<CommandBarControl>>& to,
                  int& nextId, std::set<int>& ids) {
    for (const xml::Element& e : parent.children) {
        if (e.name != "control") continue;
        auto c = std::make_shared<CommandBarControl>();
        c->id = IntOf(e, "id", 0);
        if (c->id <= 0 || !ids.insert(c->id).second)
            throw xml::XmlError("a control has no identifier of its own");
        c->type = IntOf(e, "type", msoControlButton);
        c->style = IntOf(e, "style", 0);
        c->caption = TextOf(e, "caption");
        c->tag = TextOf(e, "tag");
        c->description = TextOf(e, "description");
        if (e.has("face")) {
            c->face.width = IntOf(e, "faceWidth", 0);
            c->face.height = IntOf(e, "faceHeight", 0);
            // Either side above 256 is refused before any digits are decoded.
            if (c->face.width > 256 || c->face.height > 256)
                throw xml::XmlError("a button face is larger than a button");
            c->face.bgr = Unhex(e.attr("face"));
            if (!c->face.valid()) throw xml::XmlError("a button face does not match its size");
        }
        nextId = std::max(nextId, c->id + 1);
        ReadControls(e, c->controls, nextId, ids);
        to.push_back(std::move(c));
    }
}

// Searches depth first, comparing by address, and stops after the first removal. Returns false
// when target is nowhere in the tree.
bool EraseFrom(std::vector<std::shared_ptr<CommandBarControl>>& list, const CommandBarControl* target) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == target) {
            list.erase(it);
            return true;
        }
        if (EraseFrom((*it)->controls, target)) return true;
    }
    return false;
}

// Pre-order: each pop-up is appended before its own items.
void Collect(const std::vector<std::shared_ptr<CommandBarControl>>& list,
             std::vector<std::shared_ptr<CommandBarControl>>& out) {
    for (const auto& c : list) {
        out.push_back(c);
        Collect(c->controls, out);
    }
}

} // namespace

CommandBarStore::CommandBarStore(std::u16string application, std::filesystem::path file)
    : application_(std::move(application)), file_(std::move(file)) {
    Load();
}

std::filesystem::path CommandBarStore::DefaultFolder() {
    // An empty variable counts as unset, here and for the two below. With HOME also unset, the
    // folder is /tmp/.config/corvane/office.
    if (const char* dir = std::getenv("CORVANE_OFFICE_SETTINGS_DIR"); dir && *dir) return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "corvane" / "office";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "corvane" / "office";
}

std::filesystem::path CommandBarStore::DefaultFile(const std::u16string& application) {
    return DefaultFolder() / (platform::toUtf8(application) + ".toolbars.xml");
}

// Restarts ids at 1, so the eight menu pop-ups get ids 1 to 8. Only Excel's menu bar takes a
// different name. Nothing is saved here.
void CommandBarStore::UseBuiltInBars() {
    bars_.clear();
    nextId_ = 1;
    const bool excel = application_ == u"Excel";
    auto menu = AddBar(excel ? u"Worksheet Menu Bar" : u"Menu Bar", msoBarTop);
    menu->menuBar = true;
    for (const char16_t* caption : {u"&File", u"&Edit", u"&View", u"&Insert", u"F&ormat",
                                    u"&Tools", u"&Window", u"&Help"}) {
        auto popup = AddControl(menu->controls, msoControlPopup);
        popup->caption = caption;
    }
    AddBar(u"Standard", msoBarTop);
    AddBar(u"Formatting", msoBarTop);
    for (auto& bar : bars_)
        bar->builtIn = true;
}

// Bars and ids are built in locals and moved into bars_ and nextId_ only after the whole file has
// read, so a failure part way never leaves half-loaded state.
void CommandBarStore::Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        UseBuiltInBars();
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        const xml::Element root = xml::parse(bytes.str(), file_.string());
        if (root.name != "commandBars") throw xml::XmlError("the root is not commandBars");
        std::vector<std::shared_ptr<CommandBar>> bars;
        std::set<int> ids;
        int nextId = 1;
        for (const xml::Element& e : root.children) {
            if (e.name != "bar") continue;
            auto bar = std::make_shared<CommandBar>();
            bar->name = TextOf(e, "name");
            bar->position = IntOf(e, "position", msoBarTop);
            bar->visible = IntOf(e, "visible", 1) != 0;
            bar->menuBar = IntOf(e, "menuBar", 0) != 0;
            bar->builtIn = IntOf(e, "builtIn", 0) != 0;
            ReadControls(e, bar->controls, nextId, ids);
            bars.push_back(std::move(bar));
        }
        bars_ = std::move(bars);
        nextId_ = nextId;
    } catch (const std::exception&) {
        // Keep the damaged file for whoever wants to look at it, and start from the built-in bars.
        std::error_code ignored;
        // A failed rename is ignored, and the built-in bars are used either way.
        std::filesystem::rename(file_, file_.string() + ".damaged", ignored);
        UseBuiltInBars();
    }
}

// Serialises the whole store, not just the latest change. A failure to create the folder is not
// reported here; only a failed replace throws.
void CommandBarStore::Save() {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<commandBars application=\""
        << Escape(application_) << "\">\n";
    for (const auto& bar : bars_) {
        out << "  <bar name=\"" << Escape(bar->name) << "\" position=\"" << bar->position
            << "\" visible=\"" << (bar->visible ? 1 : 0) << "\" menuBar=\"" << (bar->menuBar ? 1 : 0)
            << "\" builtIn=\"" << (bar->builtIn ? 1 : 0) << "\">\n";
        WriteControls(out, bar->controls, 2);
        out << "  </bar>\n";
    }
    out << "</commandBars>\n";
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!platform::ReplaceFileAtomically(file_.string(), out.str(), error))
        throw std::runtime_error("The command bars cannot be saved to " + file_.string() + ": " +
                                 error);
}

// Two passes, with an exact match preferred. With bars "Tools" and "TOOLS", asking for "TOOLS"
// returns the second bar. The second pass folds each UTF-8 byte with std::tolower, so only ASCII
// letters are folded.
std::shared_ptr<CommandBar> CommandBarStore::FindBar(std::u16string_view name) const {
    for (const auto& bar : bars_)
        if (platform::toUtf8(bar->name) == platform::toUtf8(name)) return bar;
    // Office finds bars by name without regard to letter case.
    for (const auto& bar : bars_) {
        const std::string a = platform::toUtf8(bar->name), b = platform::toUtf8(name);
        if (a.size() == b.size() &&
            std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) ==
                       std::tolower(static_cast<unsigned char>(y));
            }))
            return bar;
    }
    return nullptr;
}

// Appends the bar without checking for an existing name and without saving.
std::shared_ptr<CommandBar> CommandBarStore::AddBar(std::u16string name, int position) {
    auto bar = std::make_shared<CommandBar>();
    bar->name = std::move(name);
    bar->position = position;
    bars_.push_back(bar);
    return bar;
}

std::shared_ptr<CommandBarControl>
CommandBarStore::AddControl(std::vector<std::shared_ptr<CommandBarControl>>& to, int type) {
    auto control = std::make_shared<CommandBarControl>();
    // nextId_ only grows, so ids are not reused within a session.
    control->id = nextId_++;
    control->type = type;
    to.push_back(control);
    return control;
}

// The bar and every control below it are flagged deleted, so automation objects still holding them
// can refuse further use.
void CommandBarStore::Delete(const std::shared_ptr<CommandBar>& bar) {
    std::erase(bars_, bar);
    bar->deleted = true;
    std::vector<std::shared_ptr<CommandBarControl>> gone;
    Collect(bar->controls, gone);
    for (auto& c : gone)
        c->deleted = true;
}

// Only the first bar whose tree holds the control loses it. The control and its items are flagged
// deleted even when no bar held it.
void CommandBarStore::Delete(const std::shared_ptr<CommandBarControl>& control) {
    for (auto& bar : bars_)
        if (EraseFrom(bar->controls, control.get())) break;
    std::vector<std::shared_ptr<CommandBarControl>> gone{control};
    Collect(control->controls, gone);
    for (auto& c : gone)
        c->deleted = true;
}

std::vector<std::shared_ptr<CommandBarControl>> CommandBarStore::AllControls() const {
    std::vector<std::shared_ptr<CommandBarControl>> out;
    for (const auto& bar : bars_)
        Collect(bar->controls, out);
    return out;
}

// Cookies start at 1 and grow by one. The connection records the control's id rather than the
// control, and it holds the sink until Unadvise.
uint32_t CommandBarStore::Advise(int controlId, com::ComPtr<com::IDispatch> sink) {
    const uint32_t cookie = nextCookie_++;
    connections_[cookie] = {controlId, std::move(sink)};
    return cookie;
}

bool CommandBarStore::Unadvise(uint32_t cookie) {
    return connections_.erase(cookie) > 0;
}

// Example: two buttons share tag "Save" with ids 4 and 9. One sink is advised on both and another
// on 9 only, so a click on either button makes two calls.
com::HRESULT CommandBarStore::Click(const CommandBarControl& control, com::IDispatch* button) {
    std::set<int> sharing{control.id};
    if (!control.tag.empty())
        for (const auto& c : AllControls())
            if (c->tag == control.tag) sharing.insert(c->id);
    // A sink may be disconnected by the click it handles: call a copy.
    std::vector<com::ComPtr<com::IDispatch>> sinks;
    for (const auto& [cookie, connection] : connections_)
        if (sharing.count(connection.controlId) &&
            std::find(sinks.begin(), sinks.end(), connection.sink) == sinks.end())
            sinks.push_back(connection.sink);
    com::HRESULT first = com::S_OK;
    for (const auto& sink : sinks) {
        // A fresh argument vector is built per sink, because Invoke takes it by non-const
        // reference.
        std::vector<com::Variant> args{com::Variant(com::ComPtr<com::IDispatch>(button)),
                                       com::Variant::Bool(false)};
        const com::HRESULT hr = sink->Invoke(kDispClick, com::DISPATCH_METHOD, args, nullptr);
        // Later sinks are still called after a failure.
        if (com::Failed(hr) && first == com::S_OK) first = hr;
    }
    return first;
}

} // namespace corvane::office
