#pragma once
// The Office host's applications: what the launcher, the add-in's host program and the tests
// create in place of Word, Excel and PowerPoint.
//
//     com::ComPtr<com::IDispatch> word = office::CreateApplication(office::DocumentKind::Word);
//     com::CallMethod(com::GetProperty(word.get(), u"Documents").dispatch(), u"Open", {path});

#include "outside/office/package/DocumentKind.h"
#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

namespace corvane::office {

// The Application object of the host for `kind`. Throws com::ComError(REGDB_E_CLASSNOTREG) for
// an application this host does not play.
com::ComPtr<com::IDispatch> CreateApplication(DocumentKind kind);

} // namespace corvane::office
