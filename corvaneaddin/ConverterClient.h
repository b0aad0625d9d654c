#pragma once
// One reference to a converter object of the CORVANE module through its host's interface
// (IWordConverter, IExcelConverter, IPowerPointConverter). Creating it initialises COM on the
// thread; destroying it uninitialises COM once and releases the converter. A client whose
// converter could not be created stays empty, and its Convert answers E_FAIL.

#include "corvaneaddin/HostTable.h"
#include "platform/com/Variant.h"

#include <memory>

namespace corvane::addin {

class ConverterClient {
public:
    virtual ~ConverterClient() = default;
    virtual bool Empty() const = 0;
    virtual com::HRESULT Convert(const com::Variant& application, const com::Variant& applType,
                                 const com::Variant& runType, const com::Variant& path) = 0;
};

// Creates the converter class of `kind` (CLSCTX 0x17, put into its running state, queried for
// the host's interface). Never fails: a converter that cannot be had leaves the client empty.
std::unique_ptr<ConverterClient> CreateConverterClient(HostKind kind);

} // namespace corvane::addin
