/*
 * Creates the host's Application object for a document kind by calling the Word, Excel or
 * PowerPoint factory. Any other kind value throws REGDB_E_CLASSNOTREG.
 */
#include "outside/office/OfficeHost.h"

#include "outside/office/excel/ExcelHost.h"
#include "outside/office/powerpoint/PowerPointHost.h"
#include "outside/office/word/host/WordHost.h"
#include "platform/com/ComError.h"

namespace corvane::office {

com::ComPtr<com::IDispatch> CreateApplication(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Word:
        return com::ComPtr<com::IDispatch>(word::createWordApplication().get());
    case DocumentKind::Excel:
        return excel::createExcelApplication();
    case DocumentKind::PowerPoint:
        return powerpoint::createPowerPointApplication();
    }
    throw com::ComError(com::REGDB_E_CLASSNOTREG, "the Office host plays no such application");
}

} // namespace corvane::office
