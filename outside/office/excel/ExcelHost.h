#pragma once
// The Excel host's Application object ("Excel.Application"): open workbooks by content, lay them
// out and paginate them as Excel prints them, print them to the virtual printer, and answer the
// automation calls of Excel's object model.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

namespace corvane::office::excel {

com::ComPtr<com::IDispatch> createExcelApplication();

} // namespace corvane::office::excel
