/*
 * Creates a new PowerPointApplication and hands it to callers as an IDispatch.
 */
#include "outside/office/powerpoint/PowerPointHost.h"

#include "outside/office/powerpoint/automation/PowerPointObjects.h"

namespace corvane::office::powerpoint {

com::ComPtr<com::IDispatch> createPowerPointApplication()
{
    return com::ComPtr<com::IDispatch>(new PowerPointApplication());
}

} // namespace corvane::office::powerpoint
