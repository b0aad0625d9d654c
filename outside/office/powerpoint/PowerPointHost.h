#pragma once
// The PowerPoint host's Application object ("PowerPoint.Application"): open presentations by
// content, lay their slides out, print them to the virtual printer, and answer the automation
// calls of PowerPoint's object model.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

namespace corvane::office::powerpoint {

com::ComPtr<com::IDispatch> createPowerPointApplication();

} // namespace corvane::office::powerpoint
