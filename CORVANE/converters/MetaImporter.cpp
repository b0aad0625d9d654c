/*
 * Holds the steps of a meta import that do not depend on the application, over one document taken
 * from the document manager. Settings come from the current profile session (its MSO element per
 * application and its PDF element). Document properties and security flags come from automation
 * property reads, and all results go into the owned meta-job builder, which Prepare replaces.
 * Progress calls go through an optional sink, and a failed run is turned into text by
 * DescribeException and kept in runError_.
 */
#include "CORVANE/converters/MetaImporter.h"

#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/OutputNaming.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/Utf16.h"
#include "shared/profile/ProfileValues.h"

#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace corvane::converters {

namespace {

// The logged-on user's name, at most 260 characters.
std::u16string UserName() {
    // Prefers the account of the effective user id and falls back to the USER environment
    // variable; when neither exists the name stays empty.
    std::string name;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        name = entry->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
    std::u16string text = platform::toUtf16(name);
    if (text.size() > 260) text.resize(260);
    return text;
}

// Whether a document property reads as true; an unreadable one counts as unknown.
std::optional<bool> ReadFlag(com::IDispatch* document, std::u16string_view name) {
    try {
        return com::GetProperty(document, name).ToBool();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// The what() text is extended by a ComError's description, unless the text already contains it,
// and then by each nested exception in turn, recursively; a nested exception not derived from
// std::exception adds nothing. Example: an outer error "A" nesting a ComError "B" with description
// "C" gives "A: B: C".
std::string DescribeException(const std::exception& e) {
    std::string text = e.what();
    if (const auto* com = dynamic_cast<const com::ComError*>(&e); com && !com->Description().empty() &&
                                                                   text.find(com->Description()) == std::string::npos)
        text += ": " + com->Description();
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += ": " + DescribeException(inner);
    } catch (...) {
    }
    return text;
}

MetaImporter::MetaImporter(DocManager& manager)
    : manager_(manager), application_(manager.Application() ? com::ComPtr<com::IDispatch>(manager.Application())
                                                            : com::ComPtr<com::IDispatch>()),
      metaJob_(std::make_unique<MetaJobBuilder>()) {}

MetaImporter::~MetaImporter() = default;

// Only the characters are checked, not their order: "1--,," passes here and is left to
// CheckPageRange.
bool MetaImporter::IsPageRangeText(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u',' || c == u'-')) return false;
    return true;
}

bool MetaImporter::CheckPageRange(std::u16string_view text) {
    auto refuse = [] {
        Dialogs().ShowMessage(messages::kPageRange, MessageIcon::Warning);
        return false;
    };
    if (text.empty()) return refuse();
    std::u16string compact;
    for (char16_t c : text)
        if (c != u' ') compact.push_back(c);
    const int pageCount = GetPageCount();
    size_t start = 0;
    // The text is split into parts at commas; empty parts, such as the middle one of "1,,3" or one
    // after a trailing comma, are skipped, and the loop ends once start passes the end. Example
    // with 4 pages: "1-3,5" checks 1 and 3, then refuses at 5.
    while (start <= compact.size()) {
        size_t comma = compact.find(u',', start);
        if (comma == std::u16string::npos) comma = compact.size();
        const std::u16string_view part = std::u16string_view(compact).substr(start, comma - start);
        start = comma + 1;
        if (part.empty()) continue;
        int pieces = 0;
        size_t from = 0;
        while (from <= part.size()) {
            size_t hyphen = part.find(u'-', from);
            if (hyphen == std::u16string_view::npos) hyphen = part.size();
            const std::u16string_view piece = part.substr(from, hyphen - from);
            from = hyphen + 1;
            // The piece count is raised before the emptiness test, so "1-2-" is refused with the
            // warning, while "-3" or "3-" stops at the empty piece without one.
            if (++pieces > 2) return refuse();
            if (piece.empty()) return false;
            long long value = 0;
            for (char16_t c : piece) {
                if (c < u'0' || c > u'9') return false;
                // Clamping at 2^40 keeps the running value from overflowing; a clamped number is
                // still above any page count and is refused below.
                value = std::min<long long>(value * 10 + (c - u'0'), 1LL << 40);
            }
            if (value < 1 || value > pageCount) return refuse();
        }
    }
    return true;
}

void MetaImporter::Attach() {
    document_ = manager_.GetDocument();
}

XmlNode& MetaImporter::Profile() const {
    return ProfileSession::Instance().Current();
}

int MetaImporter::ProfileValue(std::string_view attribute) const {
    const XmlNode* mso = Profile().FindChild("MSO");
    const XmlNode* application = mso ? mso->FindChild(ApplicationElement()) : nullptr;
    return application ? application->GetAttributeInt(attribute, 0) : 0;
}

bool MetaImporter::Tick() {
    return !sink_ || sink_->Tick();
}

bool MetaImporter::Step(double fraction) {
    return !sink_ || sink_->Step(fraction);
}

void MetaImporter::ResetMetaJob() {
    metaJob_ = std::make_unique<MetaJobBuilder>();
}

bool MetaImporter::CollectDocumentProperties() {
    std::u16string title, author, subject, keywords;
    int info = 10; // without a document neither profile rule applies
    if (document_) {
        info = ProfileValue("Info");
        const com::Variant list = com::GetProperty(document_.get(), u"BuiltInDocumentProperties");
        const int count = com::GetProperty(list.dispatch(), u"Count").ToI4();
        int matches = 0;
        // The scan stops once all four wanted properties have been found; reads of Count, Item and
        // Name are not guarded, so their exceptions reach the caller.
        for (int i = 1; i <= count && matches < 4; ++i) {
            const com::Variant item = com::GetProperty(list.dispatch(), u"Item", {com::Variant(i)});
            const std::u16string name = com::GetProperty(item.dispatch(), u"Name").ToString();
            std::u16string* target = name == u"Author"     ? &author
                                     : name == u"Title"    ? &title
                                     : name == u"Subject"  ? &subject
                                     : name == u"Keywords" ? &keywords
                                                           : nullptr;
            if (!target) continue;
            try {
                *target = com::GetProperty(item.dispatch(), u"Value").ToString();
            } catch (const std::exception&) {
                target->clear();
            }
            ++matches;
        }
        if (application_)
            metaJob_->DocumentProperties().SetCreator(
                com::GetProperty(application_.get(), u"Name").ToString());
    }
    // A cancelled tick returns before title, author, subject and keywords are written, leaving the
    // meta-job partly filled.
    if (!Tick()) return false;
    metaJob_->DocumentProperties().SetProducer(Text(texts::kProducer));
    if (!Tick()) return false;

    const XmlNode* pdf = Profile().FindChild("PDF");
    const XmlNode* defaults = pdf ? pdf->FindChild("Info") : nullptr;
    auto fromProfile = [&](std::u16string& value, std::string_view attribute) {
        const std::u16string stored =
            defaults ? platform::toUtf16(defaults->GetAttribute(attribute)) : std::u16string();
        // Info 1 replaces every value by the profile's, even by an empty one; Info 0 fills only
        // empty values; any other value, including 10 without a document, keeps the document's.
        // Example: Info 0, document Title "R", empty Author, profile Author "T" gives Title "R"
        // and Author "T".
        if (info == 1 || (info == 0 && value.empty())) value = stored;
    };
    fromProfile(title, "Title");
    fromProfile(author, "Author");
    fromProfile(subject, "Subject");
    fromProfile(keywords, "Keywords");
    // These fallbacks run after the profile rules, so they also cover values the profile emptied.
    if (title.empty()) title = Text(texts::kApplicationCaption);
    if (author.empty()) author = UserName();

    auto& properties = metaJob_->DocumentProperties();
    properties.SetTitle(title);
    properties.SetAuthor(author);
    properties.SetSubject(subject);
    properties.SetKeywords(keywords);
    return true;
}

bool MetaImporter::Prepare() {
    // Resetting first makes a repeated Prepare start from a fresh skeleton. The profile copy must
    // come before SetOutputPathChecked, because CopyProfile replaces the PDF element that holds
    // Path.
    ResetMetaJob();
    metaJob_->CopyProfile(Profile());
    // Called for its side effect: creating the cached Security view adds the Security section
    // under Meta even when no password is asked.
    metaJob_->Security();
    return AskPdfPasswords(ProfileValue("Security"));
}

bool MetaImporter::AskPdfPasswords(int security) {
    // Security 1 asks the permissions password, 2 the open password and 3 both. Security 4 follows
    // the document's HasPassword and WriteReserved flags, an unreadable flag counting as false.
    // Any other value, or 4 without a document, asks none.
    bool askOpen = security == 2 || security == 3;
    bool askPermissions = security == 1 || security == 3;
    if (security == 4 && document_) {
        askOpen = ReadFlag(document_.get(), u"HasPassword").value_or(false);
        askPermissions = ReadFlag(document_.get(), u"WriteReserved").value_or(false);
    }
    if (!askOpen && !askPermissions) return true;
    std::u16string open, permissions;
    if (!Dialogs().AskPdfPasswords(askOpen, askPermissions, open, permissions)) return false;
    if (askOpen) metaJob_->Security().SetOpenPassword(open);
    if (askPermissions) metaJob_->Security().SetWritePassword(permissions);
    return true;
}

void MetaImporter::SetOutputPathChecked() {
    std::u16string path = manager_.OutputPath();
    if (path.empty()) path = DefaultPdfPath(document_.get());
    // EnsureWritable may replace the path; its result, not the first choice, is stored in the
    // manager, the meta-job and submittedPath_.
    path = EnsureWritable(std::move(path), sink_);
    manager_.SetOutputPath(path);
    metaJob_->SetPdfPath(path);
    submittedPath_ = path;
}

void MetaImporter::SubmitMetaJob() {
    metaJob_->Submit();
}

std::u16string MetaImporter::VirtualPrinter() const {
    std::u16string name = VirtualPrinterName();
    if (name.empty())
        throw std::runtime_error("The virtual PDF printer is not installed: the service knows no "
                                 "printer of this product");
    return name;
}

void MetaImporter::TellPrinterResolution() const {
    const XmlNode* images = Profile().FindPath("PDF\\Images");
    // UseDPI is an index that ProfileDpi maps to a resolution; it is 0 when the element or the
    // attribute is missing.
    const int index = images ? images->GetAttributeInt("UseDPI", 0) : 0;
    ServicePreferences().SetPrinterDPI(static_cast<uint32_t>(ProfileDpi(index)));
}

void MetaImporter::RecordFailure(std::u16string_view message, const std::exception* failure) {
    platform::outputDebugString(message);
    // Exceptions not derived from std::exception carry no text, so a fixed message is kept for
    // them.
    runError_ = failure ? DescribeException(*failure) : "Unknown exception occured";
}

} // namespace corvane::converters
