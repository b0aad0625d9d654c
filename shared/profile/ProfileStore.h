#pragma once
// The conversion profiles: one XML document whose root carries the active profile's ID in `Act`
// and holds one element per profile, in display order. Each profile has the attributes `ID`,
// `Caption` and `RO` and the children `MSO` (Office converter settings) and `PDF` (builder
// settings). The service owns one store and exchanges it with the converters as text.

#include "shared/xml/XmlDocument.h"

#include <string>
#include <string_view>

namespace corvane {

class InterfaceTexts;

class ProfileStore {
public:
    ProfileStore();

    // Loads the profile file at `path` (a system path). A missing or unparsable file gives an
    // empty root; the store keeps `path` for Save either way.
    void Load(const std::string& path);
    // Writes the document to the path it was loaded from; false when that path is empty or the
    // file cannot be written. The file is replaced as a whole, never left half written.
    bool Save();
    // Whether the last Save had a path and could not write it (so the file lags behind).
    bool SaveFailed() const { return saveFailed_; }

    // The whole document as text (UTF-8).
    std::string ToText() const;
    // Replaces the whole document by `text`, then saves. False, the store unchanged and nothing
    // saved, when the text does not parse: a damaged text must not wipe every profile.
    bool ReplaceAll(std::string_view text);
    // Adds the profile element in `text`, replacing (and moving to the end) a profile with the
    // same `ID` text, then saves. False, the store unchanged and nothing saved, when the text
    // does not parse into an element.
    bool AddOrReplace(std::string_view text);

    // The profile with the given ID, or none.
    XmlNode* Find(int id) const;
    // The smallest non-negative integer that no profile uses as its ID.
    int NewId() const;
    // Appends a copy of `profile` with a new ID and `RO` "0"; returns the copy.
    XmlNode& Copy(const XmlNode& profile);

    // The profile a requested ID chooses: -1 or an ID that no profile has gives the first one.
    // Throws XmlLogicError ("Wrong profile structure", code 0xD) when there is no profile.
    XmlNode& Choose(int requestedId) const;
    // The active profile: Choose(`Act`), `Act` missing meaning -1.
    XmlNode& Active() const;
    // Makes the profile that `requestedId` chooses the active one; returns it.
    XmlNode& SetActive(int requestedId);

    const XmlDocument& Document() const { return document_; }
    // The path Load was given.
    const std::string& Path() const { return path_; }
    XmlNode& Root() const { return *document_.GetRoot(); }

private:
    void EnsureRoot();

    XmlDocument document_;
    std::string path_;
    bool saveFailed_ = false;
};

// The name shown for `profile`: its own `Caption`, or when that is empty the caption that the
// interface texts give under "MainSettings\Profiles" to the same ID.
std::string ProfileCaption(const XmlNode& profile, const InterfaceTexts& texts);

// A profile's ID attribute read as a decimal integer; -1 when it is missing or not a number.
int ProfileId(const XmlNode& profile);

} // namespace corvane
