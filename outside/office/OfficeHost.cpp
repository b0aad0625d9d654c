#include "outside/office/OfficeHost.h"

#include "outside/office/word/host/WordHost.h"
#include "platform/com/ComError.h"

namespace corvane::office {

com::ComPtr<com::IDispatch> CreateApplication(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Word:
        return com::ComPtr<com::IDispatch>(word::createWordApplication().get());
    case DocumentKind::Excel:
    case DocumentKind::PowerPoint:
        break;
    }
    throw com::ComError(com::REGDB_E_CLASSNOTREG,
                        kind == DocumentKind::Excel ? "the Office host has no Excel yet"
                                                    : "the Office host has no PowerPoint yet");
}

} // namespace corvane::office
