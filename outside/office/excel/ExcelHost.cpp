/*
 * Creates an Excel Application automation object, each with its own new shared state.
 */
#include "outside/office/excel/ExcelHost.h"

#include "outside/office/excel/automation/ExcelObjects.h"

namespace corvane::office::excel {

com::ComPtr<com::IDispatch> createExcelApplication()
{
    return com::ComPtr<com::IDispatch>(new ExcelApplication());
}

} // namespace corvane::office::excel
