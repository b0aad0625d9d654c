/*
 * Keeps pending meta-jobs in a std::list in arrival order. Each entry has a sequence number and
 * its root element re-serialized in file form. A hash map from GUID to list iterators, plus a
 * count of indexed GUIDs per length, lets FindInText slide one window per GUID length over a print
 * job's text. Add, Remove and Load take the mutex and update list and index together through Index
 * and Unindex. Once Load has set the path, Add and Remove rewrite the whole file through
 * WriteLocked while still holding the lock.
 */
#include "corvane-serv/MetaJobStore.h"

#include "platform/paths/ReplaceFile.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"
#include "shared/xml/XmlWriter.h"

#include <algorithm>

namespace corvane::serv {

namespace {

constexpr std::string_view kStoreRoot = "MetaJobs";

// The element's text without the XML declaration that the writer puts first.
std::string ElementText(const XmlNode& element) {
    // WriteDocument serializes the element as a whole document, so its declaration and the line
    // breaks after it are cut here, letting many entries be concatenated inside one store root.
    std::string text = xml::WriteDocument(element);
    // rfind with position 0 only tests whether the text starts with the declaration.
    if (text.rfind("<?xml", 0) == 0) {
        size_t end = text.find("?>");
        if (end != std::string::npos) {
            // Moves past the two characters of "?>" before skipping the line breaks that follow.
            end += 2;
            while (end < text.size() && (text[end] == '\n' || text[end] == '\r'))
                ++end;
            text.erase(0, end);
        }
    }
    return text;
}

// The meta-job's root element as the store file holds it; empty when the text does not parse.
std::string StoredElement(const std::u16string& xml) {
    XmlDocument parsed;
    const std::string utf8 = platform::toUtf8(xml);
    parsed.LoadFromMemory(utf8.data(), utf8.size());
    // A text that does not parse has no root and so gives an empty element; WriteLocked then
    // appends nothing for it.
    return parsed.GetRoot() ? ElementText(*parsed.GetRoot()) : std::string();
}

} // namespace

MetaJobStore::MetaJobStore(ServiceLog log) : log_(std::move(log)) {}

void MetaJobStore::Index(List::iterator entry) {
    const std::u16string& guid = entry->job.guid;
    // Empty GUIDs stay out of the index, so FindInText never matches them and Remove has to find
    // them by scanning the list.
    if (guid.empty()) return;
    auto& entries = byGuid_[guid];
    // A length is counted once per distinct GUID, when its first entry arrives: two entries under
    // one 36-character GUID leave guidLengths_[36] at 1.
    if (entries.empty()) ++guidLengths_[guid.size()];
    // Appended at the back, so front() is the oldest entry under this GUID, because every caller
    // indexes the entry it has just pushed to the list's end.
    entries.push_back(entry);
}

void MetaJobStore::Unindex(List::iterator entry) {
    auto found = byGuid_.find(entry->job.guid);
    if (found == byGuid_.end()) return;
    // list::remove compares iterators, so only this entry's reference goes, even when other
    // entries share the GUID.
    found->second.remove(entry);
    if (!found->second.empty()) return;
    const size_t length = found->first.size();
    byGuid_.erase(found);
    // The length is dropped when its last GUID goes, so FindInText never scans for a length no
    // GUID has.
    if (--guidLengths_[length] == 0) guidLengths_.erase(length);
}

bool MetaJobStore::Add(std::u16string guid, std::u16string xml) {
    // The file form is made before taking the lock: parsing a large text holds nobody up.
    std::string element = StoredElement(xml);
    if (element.empty() && log_)
        log_(LogLevel::Warning, "The meta-job " + platform::toUtf8(guid) +
                                    " is not an XML document; it is kept until this service stops"
                                    " but cannot be written to the store file");
    std::lock_guard lock(mutex_);
    // Compared in the file's form, which is all that is left of a meta-job loaded after a restart.
    if (auto same = byGuid_.find(guid); same != byGuid_.end() && !element.empty())
        for (const List::iterator& pending : same->second)
            if (pending->element == element) return false;
    // nextOrder_ only grows, so order reflects arrival across both Add and Load, and a removed
    // entry's number is never reused.
    list_.push_back(
        Entry{nextOrder_++, MetaJob{std::move(guid), std::move(xml)}, std::move(element)});
    // std::list iterators stay valid when other elements are inserted or erased, which is what
    // lets byGuid_ hold them.
    Index(std::prev(list_.end()));
    // Before Load has set a path the store lives in memory only.
    if (!path_.empty()) WriteLocked(path_);
    return true;
}

std::optional<MetaJob> MetaJobStore::FindInText(std::u16string_view text) const {
    std::lock_guard lock(mutex_);
    const Entry* best = nullptr;
    std::u16string window;
    // guidLengths_ is ordered, so lengths come shortest first and the loop stops at the first
    // length longer than the text.
    for (const auto& [length, count] : guidLengths_) {
        if (length > text.size()) break;
        // Every offset is tried: a 100-character text and GUIDs of one length 38 give 100 - 38 + 1
        // = 63 lookups.
        for (size_t at = 0; at + length <= text.size(); ++at) {
            window.assign(text.substr(at, length));
            auto found = byGuid_.find(window);
            if (found == byGuid_.end()) continue;
            const Entry& first = *found->second.front();
            // Each matched GUID offers its oldest entry, and the lowest order over all matches
            // wins, wherever in the text it occurred.
            if (!best || first.order < best->order) best = &first;
        }
    }
    if (!best) return std::nullopt;
    // The job is copied into the optional, so the caller keeps it after the lock is released.
    return best->job;
}

bool MetaJobStore::Remove(const std::u16string& guid) {
    std::lock_guard lock(mutex_);
    auto found = byGuid_.find(guid);
    List::iterator entry;
    if (found != byGuid_.end()) {
        // The oldest entry under this GUID is the one removed.
        entry = found->second.front();
    } else {
        // Only an empty GUID is not indexed.
        entry = std::find_if(list_.begin(), list_.end(),
                             [&](const Entry& e) { return e.job.guid == guid; });
        if (entry == list_.end()) return false;
    }
    // Unindex reads the GUID through the iterator, so it has to run before the entry is erased.
    Unindex(entry);
    list_.erase(entry);
    if (!path_.empty()) WriteLocked(path_);
    return true;
}

size_t MetaJobStore::Count() const {
    std::lock_guard lock(mutex_);
    return list_.size();
}

std::vector<MetaJob> MetaJobStore::Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<MetaJob> jobs;
    for (const auto& entry : list_)
        jobs.push_back(entry.job);
    return jobs;
}

void MetaJobStore::Load(const std::string& path) {
    XmlDocument document;
    // Parsed before the lock is taken; a document without a root appends nothing, but path_ is
    // still set below so later changes create the file.
    document.Load(path);
    std::lock_guard lock(mutex_);
    if (XmlNode* root = document.GetRoot()) {
        for (const auto& child : root->Children()) {
            std::string element = ElementText(*child);
            // A loaded job's GUID is its element's GUID attribute, and its stored element is the
            // same file form that Add compares against.
            list_.push_back(Entry{nextOrder_++,
                                  MetaJob{platform::toUtf16(child->GetAttribute("GUID")),
                                          platform::toUtf16(xml::WriteDocument(*child))},
                                  std::move(element)});
            Index(std::prev(list_.end()));
        }
    }
    path_ = path;
}

bool MetaJobStore::Save(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An empty argument falls back to the loaded path; with neither, there is nowhere to write.
    const std::string& target = path.empty() ? path_ : path;
    if (target.empty()) return false;
    return WriteLocked(target);
}

bool MetaJobStore::WriteLocked(const std::string& path) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
    text.append(kStoreRoot).append(">\n");
    // Entries are written in list order; one whose element is empty adds no text.
    for (const auto& entry : list_)
        text += entry.element;
    text.append("</").append(kStoreRoot).append(">\n");
    std::string error;
    platform::ReplaceFileOptions privateFile;
    privateFile.mode = 0600; // it holds the documents' passwords
    // On failure the list in memory is unchanged; only the file lags behind, and the reason goes
    // to the log.
    if (platform::ReplaceFileAtomically(platform::nativePath(path), text, error, privateFile))
        return true;
    if (log_) log_(LogLevel::Error, "The pending meta-jobs could not be written: " + error);
    return false;
}

} // namespace corvane::serv
