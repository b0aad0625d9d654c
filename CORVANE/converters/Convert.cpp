/*
 * Runs one Convert call. It records the arguments in the shared ConversionContext and returns
 * early when RunType 1 finds no active document; otherwise it runs the wizard modally and then
 * releases the run's objects. Each failure path also releases them and turns the exception's text
 * into E_FAIL, with COM error info naming the class's CLSID. IntegerField and HostKindOf normalise
 * the untyped VARIANT arguments.
 */
#include "CORVANE/converters/Convert.h"

#include "CORVANE/converters/ConversionWizard.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/MetaImporter.h"
#include "CORVANE/converters/RunObjects.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/Utf16.h"

namespace corvane::converters {

namespace {

constexpr size_t kMaxErrorText = 1000;

com::HRESULT Failure(const com::CLSID& clsid, std::string text) {
    std::u16string description = platform::toUtf16(text);
    // Long texts are cut at 1000 UTF-16 units, so the error description stays bounded.
    if (description.size() > kMaxErrorText) description.resize(kMaxErrorText);
    com::SetErrorInfo({std::move(description), platform::toUtf16(clsid.toString())});
    return com::E_FAIL;
}

// Whether the application has a document to work on, asked through a manager of the class's own
// application that is dropped again without closing anything.
bool HasActiveDocument(HostKind ownKind, const ConversionContext& context) {
    // The manager is destroyed on return; GetDocument marks an adopted active document as not
    // opened here, so that destructor closes nothing.
    auto manager = MakeDocManager(ownKind, context);
    return manager && manager->GetDocument();
}

} // namespace

int16_t IntegerField(const com::Variant& value) {
    switch (value.vt()) {
    case com::VT_I2:
    case com::VT_I4:
    case com::VT_UI1:
    case com::VT_UI4:
    case com::VT_I8:
    case com::VT_BOOL:
    case com::VT_ERROR:
        // Each listed type is narrowed to 16 bits; for example, a VT_I4 of 65537 keeps only its
        // low bits and gives 1.
        return static_cast<int16_t>(value.integral());
    default:
        return 0;
    }
}

HostKind HostKindOf(const com::Variant& applType) {
    // For example, an ApplType given as the string "1" is not integral, reads 0, and so becomes
    // Word.
    switch (IntegerField(applType)) {
    case 1:
        return HostKind::Excel;
    case 2:
        return HostKind::PowerPoint;
    default:
        return HostKind::Word;
    }
}

com::HRESULT RunConvert(HostKind ownKind, const com::CLSID& clsid, const com::Variant& application,
                        const com::Variant& applType, const com::Variant& runType,
                        const com::Variant& path) {
    try {
        ConversionContext& context = ConversionContext::Instance();
        context.application = application;
        context.hostKind = HostKindOf(applType);
        context.runType = IntegerField(runType);
        if (path.vt() == com::VT_BSTR) context.sourcePath = path.bstr();
        // RunType 1 with no active document ends with S_OK and no wizard.
        if (context.runType == kRunActiveDocument && !HasActiveDocument(ownKind, context))
            return com::S_OK;
        // The wizard's result is not used: OK and cancel both lead to S_OK.
        MakeWizard(context.runType)->RunModal();
        // The importer goes first, then the document manager, which closes what it opened.
        RunObjects::Instance().Release();
        if (ownKind == HostKind::Word) platform::outputDebugString("CWordConverter::Convert::Out");
        return com::S_OK;
    } catch (const com::ComError& e) {
        RunObjects::Instance().Release();
        // A ComError without a description falls back to its what() text.
        return Failure(clsid, e.Description().empty() ? e.what() : e.Description());
    } catch (const std::exception& e) {
        RunObjects::Instance().Release();
        return Failure(clsid, DescribeException(e));
    } catch (...) {
        RunObjects::Instance().Release();
        return Failure(clsid, "Unknown exception occured");
    }
}

} // namespace corvane::converters
