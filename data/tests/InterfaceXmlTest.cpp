// Guards data/interface.xml, the English interface texts: every text, list and range that the
// deliverables read must be there, in the structure they read it, with usable values.

#include "shared/xml/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using corvane::XmlDocument;
using corvane::XmlNode;

// Loads interface.xml once, on the first call, and every test shares that document; function-local
// static initialisation runs the lambda only once, and the heap object is never freed, so the
// reference stays valid for the whole run. The result of Load is not checked here: a failed load
// leaves the root null, which FileLoadsWithARoot reports with the parser's error text and line.
const XmlDocument& Texts() {
    static const XmlDocument* document = [] {
        auto* d = new XmlDocument;
        d->Load(CORVANE_INTERFACE_XML);
        return d;
    }();
    return *document;
}

// Resolves an element path from the root, returning nullptr when the document has no root, so a
// failed load shows up as a failed lookup instead of a null dereference. Most callers pass
// backslash paths, but a few tests pass slash-separated paths, and both reach FindPath unchanged.
XmlNode* Entry(const std::string& path) {
    XmlNode* root = Texts().GetRoot();
    return root ? root->FindPath(path) : nullptr;
}

// Casting to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
// which is undefined behaviour. For example, "Item" becomes "item", so element names compare
// without regard to case.
std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The trailing backslash lets a relative path be appended directly: kDialogs +
// "ExportSettings\\DPICombo" gives the full element path.
const std::string kDialogs = "MainSettings\\Application\\Dialogs\\";

// Value paths (the last component is an attribute) read with GetValue.
const char* const kValuePaths[] = {
    "MainSettings\\Service\\Caption",
    "MainSettings\\Application\\Caption",
    "MainSettings\\Application\\Messages\\MsgCaption",
    "MainSettings\\Application\\Messages\\MsgErrOpenDoc",
    "MainSettings\\Application\\Messages\\MsgFileWriteProt",
    "MainSettings\\Application\\Messages\\MsgNothingToSave",
    "MainSettings\\Application\\Messages\\MsgPageRange",
    "MainSettings\\Application\\Messages\\MsgSaveExist",
    "MainSettings\\Application\\Messages\\MsgSaveNew",
    "MainSettings\\Application\\Messages\\MsgUNCPath",
    "MainSettings\\Application\\Messages\\MsgWrngPassw",
    "MainSettings\\PrinterPages\\AboutPage\\Caption",
    "MainSettings\\PrinterPages\\AboutPage\\CopyrightText\\Caption",
    "MainSettings\\PrinterPages\\AboutPage\\Logo\\Caption",
    "MainSettings\\ContextMenu\\Word\\Caption",
    "MainSettings\\ContextMenu\\Word\\Help",
    "MainSettings\\ContextMenu\\Excel\\Caption",
    "MainSettings\\ContextMenu\\Excel\\Help",
    "MainSettings\\ContextMenu\\PowerPoint\\Caption",
    "MainSettings\\ContextMenu\\PowerPoint\\Help",
    "MainSettings/Application/Dialogs/ExportSettings/Caption",
};

// Entries (element paths) whose attribute Caption is read: dialog titles, control texts, file
// dialog filters, list labels. Paths below a dialog are relative to kDialogs.
const char* const kRootEntries[] = {
    "MainSettings\\Application",
    "MainSettings\\Application\\DateFormat",
    "MainSettings\\Producer",
    "MainSettings\\WMPlaceHolders",
    "MainSettings\\WMPlaceHolders\\WMTitle",
    "MainSettings\\WMPlaceHolders\\WMUser",
    "MainSettings\\WMPlaceHolders\\WMDate",
    "MainSettings\\WMPlaceHolders\\WMTime",
    "MainSettings\\WMPlaceHolders\\WMPages",
    "MainSettings\\Application\\Prev",
    "MainSettings\\Application\\Next",
    "MainSettings\\Application\\Convert",
    "MainSettings\\Application\\CaptionCancel",
};

// Each path is relative to kDialogs. EveryEntryHasACaption requires each of these elements to
// exist and to carry a non-empty Caption attribute.
const char* const kDialogEntries[] = {
    "ConvertSettings",
    "ConvertSettings\\SourceLabel",
    "ConvertSettings\\SourceButton",
    "ConvertSettings\\OutputLabel",
    "ConvertSettings\\OutputButton",
    "ConvertSettings\\ProfileLabel",
    "ConvertSettings\\PDFPreview",
    "ConvertSettings\\IFileFilter",
    "ConvertSettings\\IFileDefExt",
    "ConvertSettings\\IFileFilterE",
    "ConvertSettings\\IFileDefExtE",
    "ConvertSettings\\IFileFilterPP",
    "ConvertSettings\\IFileDefExtPP",
    "ConvertSettings\\OFileFilter",
    "ConvertSettings\\OFileDefExt",
    "ImportSettings",
    "ImportSettingsE",
    "ImportSettingsPP",
    "ExportSettings",
    "ExportSettings\\Props",
    "ExportSettings\\PropsButton",
    "ExportSettings\\PDFSec",
    "ExportSettings\\PDFSecButton",
    "ExportSettings\\PDFWatermark",
    "ExportSettings\\PDFWatermarkButton",
    "ExportSettings\\ImageQuality",
    "ExportSettings\\ReduceSize",
    "ExportSettings\\PDFImagesButton",
    "ExportSettings\\PDFFontsCh",
    "ExportSettings\\PDFThumbnails",
    "ExportSettings\\Optimize",
    "ESProperties",
    "ESProperties\\Title",
    "ESProperties\\Author",
    "ESProperties\\Subject",
    "ESProperties\\Keywords",
    "ESProperties\\CaptionOK",
    "ESProperties\\CaptionCancel",
    "ESSecOptions",
    "ESSecOptions\\PasswodOptions",
    "ESSecOptions\\UserPermitions",
    "ESSecOptions\\CopyContent",
    "ESSecOptions\\PrintDocument",
    "ESSecOptions\\Comment",
    "ESSecOptions\\EditDocument",
    "ESSecOptions\\PrintWithHighResolution",
    "ESSecOptions\\EditFormFields",
    "ESSecOptions\\ExtractContents",
    "ESSecOptions\\DocumentComposition",
    "ESSecOptions\\CaptionOK",
    "ESSecOptions\\CaptionCancel",
    "WatermarkDialog",
    "WatermarkDialog\\TextWM",
    "WatermarkDialog\\ImageWM",
    "WatermarkDialog\\WMTitle",
    "WatermarkDialog\\WMUser",
    "WatermarkDialog\\WMDate",
    "WatermarkDialog\\WMTime",
    "WatermarkDialog\\WMPages",
    "WatermarkDialog\\WMFont",
    "WatermarkDialog\\WMColorBut",
    "WatermarkDialog\\WMPictBut",
    "WatermarkDialog\\PictFileFilter",
    "WatermarkDialog\\PictFileDefExt",
    "WatermarkDialog\\CaptionOK",
    "WatermarkDialog\\CaptionCancel",
    "ReduceImageDialog",
    "ReduceImageDialog\\CaptionOK",
    "ReduceImageDialog\\CaptionCancel",
    "FDSDialog",
    "FDSDialog\\PathDCaption",
    "FDSDialog\\PathDRadioSame",
    "FDSDialog\\PathDRadioChoose",
    "FDSDialog\\PDFBrowse",
    "FDSDialog\\PDFBrowseTitle",
    "FDSDialog\\PDFFileNameCaption",
    "FDSDialog\\PDFFileNameRadioSame",
    "FDSDialog\\PDFFileNameRadioUnique",
    "FDSDialog\\PDFFileExistsCaption",
    "FDSDialog\\PDFFileRadioOverwrite",
    "FDSDialog\\PDFFileRadioChange",
    "FDSDialog\\CaptionOK",
    "FDSDialog\\CaptionCancel",
    "ConversionDialogs",
    "ConversionDialogs\\EnterPages",
    "ConversionDialogs\\SelectSheet",
    "ConversionDialogs\\OpenPassw",
    "ConversionDialogs\\EditPassw",
    "ConversionDialogs\\ProgressName",
    "ConversionDialogs\\ProgressNameImport",
    "ConversionDialogs\\ProgressNamePrint",
    "ConversionDialogs\\CaptionOK",
    "ConversionDialogs\\CaptionCancel",
    "OpenPasswordDialog",
    "OpenPasswordDialog\\TextName",
    "OpenPasswordDialog\\CaptionOK",
    "OpenPasswordDialog\\CaptionCancel",
    "ProfileDialog",
    "ProfileDialog\\TextName",
    "ProfileDialog\\CaptionOK",
    "ProfileDialog\\CaptionCancel",
    "ProfileManager",
    "ProfileManager\\PMListCaption",
    "ProfileManager\\PMButtonNew",
    "ProfileManager\\PMButtonRename",
    "ProfileManager\\PMButtonRemove",
    "ProfileManager\\CaptionClose",
};

// Drop-down lists: the label Caption and the Item IDs, in order, that the profile codes allow.
struct ListCase {
    // Joined to kDialogs before lookup, like the entries in kDialogEntries.
    const char* path; // relative to kDialogs
    // The exact IDs of the item children, in document order. An extra, missing or reordered item
    // fails the comparison.
    std::vector<int> ids;
};
// IDs need not be contiguous. FormCombo expects {0, 2}, so its second item must carry ID 2, and an
// item with ID 1 would fail.
const ListCase kLists[] = {
    {"ImportSettings\\PropsCombo", {0, 1}},
    {"ImportSettings\\SecurityCombo", {0, 1, 2, 3, 4}},
    {"ImportSettings\\PagesCombo", {0, 1, 2, 3}},
    {"ImportSettings\\TOCCombo", {0, 1, 2, 3}},
    {"ImportSettings\\LinksCombo", {0, 1, 2, 3}},
    {"ImportSettings\\CommentsCombo", {0, 1, 2, 3, 4}},
    {"ImportSettings\\FormCombo", {0, 2}},
    {"ImportSettings\\AdditionalCombo", {0, 1}},
    {"ImportSettingsE\\PropsCombo", {0, 1}},
    {"ImportSettingsE\\SecurityCombo", {0, 1, 2, 3, 4}},
    {"ImportSettingsE\\PagesCombo", {0, 1}},
    {"ImportSettingsE\\LinksCombo", {0, 1, 2, 3}},
    {"ImportSettingsE\\CommentsCombo", {0, 1}},
    {"ImportSettingsE\\FormCombo", {0, 1}},
    {"ImportSettingsE\\AdditionalCombo", {0, 1}},
    {"ImportSettingsPP\\PropsCombo", {0, 1}},
    {"ImportSettingsPP\\SecurityCombo", {0, 1, 2, 3}},
    {"ImportSettingsPP\\PagesCombo", {0, 1}},
    {"ImportSettingsPP\\LinksCombo", {0, 1, 2, 3}},
    {"ImportSettingsPP\\CommentsCombo", {0, 1}},
    {"ImportSettingsPP\\AdditionalCombo", {0, 1}},
    {"ExportSettings\\PDFImagesCombo", {0, 1, 2}},
    {"ExportSettings\\PDFVersionCombo", {0, 1, 2, 3}},
    {"ExportSettings\\DPICombo", {0, 1, 2, 3, 4, 5, 6, 7}},
    {"ESSecOptions\\KeyLength", {0, 1}},
    {"WatermarkDialog\\ApplyPages", {0, 1, 2, 3, 4}},
    {"ReduceImageDialog\\InterpolationMode", {0, 1, 2, 3, 4}},
};

// Lists whose item captions must name the value the item id stands for.
struct NamedItemCase {
    // Relative to kDialogs.
    const char* path;
    // Maps each item ID to a substring its Caption must contain. The test appends a space to the
    // caption before searching, so "72 " matches a caption of "72" or "72 dpi" but not "720".
    std::map<int, std::string> captionHas;
};
// Every child of these lists must have an ID listed here, or the test stops on that list.
// std::string::find is case-sensitive, so the "Bilinear" and "bilinear" entries only match
// captions with that exact case.
const NamedItemCase kNamedItems[] = {
    {"ExportSettings\\DPICombo",
     {{0, "72 "},
      {1, "96 "},
      {2, "150 "},
      {3, "300 "},
      {4, "600 "},
      {5, "1200 "},
      {6, "2400 "},
      {7, "4800 "}}},
    {"ExportSettings\\PDFVersionCombo", {{0, "1.3"}, {1, "1.4"}, {2, "1.5"}, {3, "1.6"}}},
    {"ESSecOptions\\KeyLength", {{0, "40"}, {1, "128"}}},
    {"ReduceImageDialog\\InterpolationMode",
     {{0, "Bilinear"}, {1, "Bicubic"}, {2, "Nearest"}, {3, "bilinear"}, {4, "bicubic"}}},
};

// Spin controls: Min <= DefValue <= Max.
const char* const kSpins[] = {"ExportSettings\\QualitySpin", "ExportSettings\\ThSizeSpin"};

// Sliders: SliderStart < SliderEnd, SliderStep > 0, a caption.
const char* const kSliders[] = {
    "WatermarkDialog\\Transparency",      "WatermarkDialog\\Rotation",
    "WatermarkDialog\\HAlignment",        "WatermarkDialog\\VAlignment",
    "ReduceImageDialog\\ReductionDegree",
};

// Element names that may repeat among siblings; any other repeat hides the later element.
const std::set<std::string> kListChildNames = {"item", "group", "profile", "font"};

// Walks the tree depth-first and calls visit on each node before its children. The root is visited
// with an empty path, and each child adds "\\" and its name, so the MainSettings element gets
// "\\MainSettings". IsControlCaption relies on that leading backslash. The root's own name never
// appears in any path.
void ForEachNode(const XmlNode& node, const std::string& path,
                 const std::function<void(const XmlNode&, const std::string&)>& visit) {
    // Visiting the parent first means failures are reported from the top of the tree downwards.
    visit(node, path);
    for (const auto& child : node.Children())
        ForEachNode(*child, path + "\\" + child->GetName(), visit);
}

// The other tests need the root too. An ASSERT here stops only this test, so this one exists to
// print the parser's diagnosis.
TEST(InterfaceTexts, FileLoadsWithARoot) {
    ASSERT_NE(Texts().GetRoot(), nullptr)
        << Texts().GetErrorText() << " line " << Texts().GetErrorLine();
    EXPECT_NE(Texts().GetRoot()->FindChild("MainSettings"), nullptr);
}

// GetValue treats the last path component as an attribute name, and the test accepts only a
// non-empty result.
TEST(InterfaceTexts, EveryValuePathGivesAText) {
    for (const char* path : kValuePaths)
        EXPECT_FALSE(Texts().GetValue(path).empty()) << path;
}

// Builds one list of full paths: the root entries as written, plus each dialog entry prefixed with
// kDialogs.
TEST(InterfaceTexts, EveryEntryHasACaption) {
    std::vector<std::string> paths(std::begin(kRootEntries), std::end(kRootEntries));
    for (const char* p : kDialogEntries)
        paths.push_back(kDialogs + p);
    for (const auto& path : paths) {
        XmlNode* entry = Entry(path);
        // ASSERT ends the test at the first missing element, so the paths after it are checked
        // only once it is present.
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_FALSE(entry->GetAttribute("Caption").empty()) << path;
    }
}

// These elements are only checked for existence; their captions are not required. One path uses
// slashes, like the last entry of kValuePaths.
TEST(InterfaceTexts, ContainerEntriesExist) {
    for (const char* path : {"MainSettings\\Profiles", "MainSettings\\Application\\Dialogs",
                             "MainSettings/Application/ExplorerBar",
                             "MainSettings\\Application\\Dialogs\\ExportSettings\\DPICombo",
                             "MainSettings\\Application\\Dialogs\\ExportSettings\\PDFImagesCombo",
                             "MainSettings\\Application\\Dialogs\\ExportSettings\\PDFVersionCombo"})
        EXPECT_NE(Entry(path), nullptr) << path;
}

// Only children named "item" are collected, compared without regard to case; other children of the
// list are skipped. An item with no ID records -1, which never equals an expected ID.
TEST(InterfaceTexts, ListsCarryTheCodesTheProfileStores) {
    for (const auto& c : kLists) {
        XmlNode* list = Entry(kDialogs + c.path);
        ASSERT_NE(list, nullptr) << c.path;
        EXPECT_FALSE(list->GetAttribute("Caption").empty()) << c.path << " has no label";
        std::vector<int> ids;
        for (const auto& item : list->Children()) {
            if (Lower(item->GetName()) != "item") continue;
            EXPECT_FALSE(item->GetAttribute("Caption").empty()) << c.path;
            ids.push_back(item->GetAttributeInt("ID", -1));
        }
        // For example, a PropsCombo whose items carry IDs 0 and 2 yields {0, 2} against the
        // expected {0, 1} and fails.
        EXPECT_EQ(ids, c.ids) << c.path;
    }
}

// Unlike the check above, every child is examined regardless of its name, and each must have an ID
// present in captionHas.
TEST(InterfaceTexts, ListItemsNameTheirValue) {
    for (const auto& c : kNamedItems) {
        XmlNode* list = Entry(kDialogs + c.path);
        ASSERT_NE(list, nullptr) << c.path;
        for (const auto& item : list->Children()) {
            auto want = c.captionHas.find(item->GetAttributeInt("ID", -1));
            ASSERT_NE(want, c.captionHas.end()) << c.path;
            // The appended space lets an ID string that ends in a space match at the end of a
            // caption: "300" becomes "300 " and contains "300 ".
            EXPECT_NE((item->GetAttribute("Caption") + " ").find(want->second), std::string::npos)
                << c.path << ": " << item->GetAttribute("Caption");
        }
    }
}

// A spin must carry Min, Max and DefValue; the defaults of 0 passed to GetAttributeInt are never
// used for a missing attribute, because of the ASSERT.
TEST(InterfaceTexts, RangesAreUsable) {
    for (const char* path : kSpins) {
        XmlNode* spin = Entry(kDialogs + path);
        ASSERT_NE(spin, nullptr) << path;
        ASSERT_TRUE(spin->HasAttribute("Min") && spin->HasAttribute("Max") &&
                    spin->HasAttribute("DefValue"))
            << path;
        int lo = spin->GetAttributeInt("Min", 0), hi = spin->GetAttributeInt("Max", 0);
        int def = spin->GetAttributeInt("DefValue", 0);
        // Min must be strictly below Max, and DefValue must lie within them. Min 0, Max 100 and
        // DefValue 75 pass; Min equal to Max fails.
        EXPECT_TRUE(lo < hi && lo <= def && def <= hi) << path;
    }
    for (const char* path : kSliders) {
        XmlNode* slider = Entry(kDialogs + path);
        ASSERT_NE(slider, nullptr) << path;
        EXPECT_FALSE(slider->GetAttribute("Caption").empty()) << path;
        // A value std::stod cannot parse makes it throw, and gtest reports the uncaught exception
        // as a failure of the whole test.
        double start = std::stod(slider->GetAttribute("SliderStart"));
        double end = std::stod(slider->GetAttribute("SliderEnd"));
        double step = std::stod(slider->GetAttribute("SliderStep"));
        // The step must fit inside the range at least once. Start 0, end 360 and step 15 pass; a
        // step of 400 fails.
        EXPECT_TRUE(start < end && step > 0 && step <= end - start) << path;
    }
}

TEST(InterfaceTexts, MessageFormatsTakeTheirArguments) {
    // MsgSaveExist is a printf format with exactly one %s; the others are shown as they are.
    std::string saveExist = Texts().GetValue("MainSettings\\Application\\Messages\\MsgSaveExist");
    // The first '%' must begin "%s", and no other '%' may follow, so a literal "%%" also fails.
    // For example, "File %s exists. Overwrite?" passes, and "%d" fails.
    auto first = saveExist.find('%');
    ASSERT_NE(first, std::string::npos);
    // When '%' is the last character, compare sees only one character, which does not equal "%s",
    // so the test fails.
    EXPECT_EQ(saveExist.compare(first, 2, "%s"), 0);
    EXPECT_EQ(saveExist.find('%', first + 1), std::string::npos);
}

TEST(InterfaceTexts, DateFormatMakesAFileNamePart) {
    // The Caption holds a strftime format; EveryEntryHasACaption separately requires this element
    // to exist.
    std::string format = Entry("MainSettings\\Application\\DateFormat")->GetAttribute("Caption");
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, so tm_mon = 11 prints as "12". The year,
    // month, day, hour and minute each print differently, so each must appear on its own in the
    // result.
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 24, t.tm_hour = 9, t.tm_min = 7;
    char out[128];
    // strftime returns 0 when the result does not fit in the 128 bytes or is empty, and the ASSERT
    // catches both cases.
    size_t n = std::strftime(out, sizeof out, format.c_str(), &t);
    ASSERT_GT(n, 0u) << format;
    std::string stamp(out, n);
    // These are the characters Windows forbids in file names, since the result becomes part of a
    // file name.
    EXPECT_EQ(stamp.find_first_of("\\/:*?\"<>|"), std::string::npos) << stamp;
    // "09" and "07" require zero-padded hours and minutes.
    for (const char* part : {"2026", "12", "24", "09", "07"})
        EXPECT_NE(stamp.find(part), std::string::npos) << stamp << " lacks " << part;
}

// Each placeholder token must be non-empty and must differ from the others; set::insert returns
// false for a repeat.
TEST(InterfaceTexts, WatermarkPlaceholdersAreDistinct) {
    std::set<std::string> seen;
    for (const char* name : {"WMTitle", "WMUser", "WMDate", "WMTime", "WMPages"}) {
        std::string token =
            Texts().GetValue(std::string("MainSettings\\WMPlaceHolders\\") + name + "\\Caption");
        EXPECT_FALSE(token.empty()) << name;
        EXPECT_TRUE(seen.insert(token).second) << name << " repeats " << token;
    }
}

// Every child of Profiles is checked, whatever its name. A missing ID reads as -1 and fails the GE
// check, and a repeated ID fails the insert.
TEST(InterfaceTexts, ProfileNamesHaveDistinctIds) {
    XmlNode* profiles = Entry("MainSettings\\Profiles");
    ASSERT_NE(profiles, nullptr);
    ASSERT_FALSE(profiles->Children().empty());
    std::set<int> ids;
    for (const auto& p : profiles->Children()) {
        int id = p->GetAttributeInt("ID", -1);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(ids.insert(id).second) << "profile ID " << id << " repeats";
        EXPECT_FALSE(p->GetAttribute("Caption").empty()) << "profile ID " << id;
    }
}

// Each group must have a caption and a unique ID. Two groups without an ID both read as -1, so the
// second one is reported as a repeat.
TEST(InterfaceTexts, ExplorerBarOffersThePagesAndKnownCommands) {
    XmlNode* content = Entry("MainSettings\\Application\\ExplorerBar\\Content");
    ASSERT_NE(content, nullptr);
    const std::set<std::string> known = {"ConvertSettings",
                                         "ImportSettings",
                                         "ExportSettings",
                                         "Exit",
                                         "Help",
                                         "Browse",
                                         "SaveSettings",
                                         "ProfileManager",
                                         "LiveUpdate",
                                         "FileAndDirectoryName"};
    const XmlNode* pages = nullptr;
    std::set<int> groupIds;
    for (const auto& group : content->Children()) {
        int id = group->GetAttributeInt("ID", -1);
        EXPECT_TRUE(groupIds.insert(id).second) << "group ID " << id << " repeats";
        EXPECT_FALSE(group->GetAttribute("Caption").empty()) << "group " << id;
        // Children hold smart pointers; the raw pointer stays valid because the document is never
        // freed.
        if (id == 81) pages = group.get();
        for (const auto& item : group->Children()) {
            EXPECT_FALSE(item->GetAttribute("Caption").empty()) << "group " << id;
            // set::count returns 0 or 1, so an item whose Command is missing or misspelt fails
            // this check.
            EXPECT_TRUE(known.count(item->GetAttribute("Command")))
                << "unknown command " << item->GetAttribute("Command");
        }
    }
    // The wizard marks the item at position n of group 81 while page n is shown.
    ASSERT_NE(pages, nullptr);
    // The commands must appear in exactly this order, since the item's position is matched to the
    // page number.
    std::vector<std::string> commands;
    for (const auto& item : pages->Children())
        commands.push_back(item->GetAttribute("Command"));
    EXPECT_EQ(commands,
              (std::vector<std::string>{"ConvertSettings", "ImportSettings", "ExportSettings"}));
    // A missing Width reads as 0 and fails the check.
    XmlNode* window = Entry("MainSettings\\Application\\ExplorerBar\\Window");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->GetAttributeInt("Width", 0), 0);
}

// Sibling names are compared in lower case, so "Caption" and "caption" under one parent count as a
// repeat. Only the names in kListChildNames may occur more than once.
TEST(InterfaceTexts, NoElementIsHiddenByASiblingOfTheSameName) {
    ForEachNode(*Texts().GetRoot(), "", [](const XmlNode& node, const std::string& path) {
        std::set<std::string> names;
        for (const auto& child : node.Children()) {
            std::string name = Lower(child->GetName());
            if (kListChildNames.count(name)) continue;
            EXPECT_TRUE(names.insert(name).second) << path << "\\" << child->GetName();
        }
    });
}

// Whether an element's Caption is a control's text, where "&" marks the mnemonic: a child of a
// dialog entry (not the dialog's title, not a list item) or one of the wizard's buttons.
bool IsControlCaption(const std::string& path) {
    // The leading backslash matches paths built by ForEachNode, which start with "\\MainSettings".
    const std::string dialogs = "\\mainsettings\\application\\dialogs\\";
    std::string lower = Lower(path);
    // The wizard's buttons sit directly under Application, outside the dialog tree, so they are
    // matched by exact path.
    for (const char* button : {"prev", "next", "convert", "captioncancel"})
        if (lower == "\\mainsettings\\application\\" + std::string(button)) return true;
    // rfind starting at position 0 only tests whether lower starts with dialogs.
    if (lower.rfind(dialogs, 0) != 0) return false;
    std::string rest = lower.substr(dialogs.size());
    // "exportsettings\\props" has one backslash and counts as a control. "exportsettings", the
    // dialog title, has none, and "exportsettings\\dpicombo\\item", a list item, has two; neither
    // counts.
    return std::count(rest.begin(), rest.end(), '\\') == 1; // dialog\control
}

TEST(InterfaceTexts, TextsAreFinishedAndSafeToShow) {
    // No placeholder left ("~"), no line feed (line breaks are written %NL%); "&" only as the
    // mnemonic of a control's text, once, before a letter ("&&" stands for an ampersand).
    ForEachNode(*Texts().GetRoot(), "", [](const XmlNode& node, const std::string& path) {
        // Checks every attribute, not only Caption.
        for (const auto& [name, value] : node.GetAttributes()) {
            // A value starting with '~' is an unfinished placeholder.
            EXPECT_FALSE(!value.empty() && value.front() == '~') << path << "@" << name;
            EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << path << "@" << name;
            // Removing each "&&" pair first leaves only the mnemonic '&'. "Save && &Exit" becomes
            // "Save  &Exit", and "&&&A" becomes "&A".
            std::string single = value;
            for (size_t at; (at = single.find("&&")) != std::string::npos;)
                single.erase(at, 2);
            size_t mnemonic = single.find('&');
            if (mnemonic != std::string::npos) {
                // A mnemonic is allowed only in the Caption attribute of a control's text.
                EXPECT_TRUE(IsControlCaption(path) && name == "Caption") << path << "@" << name;
                EXPECT_EQ(single.find('&', mnemonic + 1), std::string::npos) << path << "@" << name;
                // The '&' must be followed by a letter or digit; a trailing '&' fails because
                // mnemonic + 1 equals the size.
                EXPECT_TRUE(mnemonic + 1 < single.size() &&
                            std::isalnum(static_cast<unsigned char>(single[mnemonic + 1])))
                    << path << "@" << name;
            }
            // Empty values are skipped here, since front() and back() need at least one character.
            if (!value.empty()) {
                EXPECT_NE(value.front(), ' ') << path << "@" << name;
                EXPECT_NE(value.back(), ' ') << path << "@" << name;
            }
        }
    });
}

} // namespace
