/*
 * Puts the three converter interfaces behind one ConverterClient. TypedClient creates the
 * converter class, runs it and queries the typed interface, staying empty after any failure.
 * CreateConverterClient picks the class and interface by host kind.
 */
#include "corvaneaddin/ConverterClient.h"

#include "CORVANE/converters/ConverterClasses.h"
#include "platform/com/Activation.h"

namespace corvane::addin {

namespace {

template <class Interface> class TypedClient : public ConverterClient {
public:
    explicit TypedClient(const com::CLSID& clsid) {
        com::CoInitializeEx(nullptr, 0); // the result does not matter; it is balanced below
        com::ComPtr<com::IUnknown> unknown;
        if (com::Failed(com::CoCreateInstance(clsid, com::CLSCTX_ALL, &unknown)) || !unknown)
            return;
        // A converter that is created but cannot be put into its running state is dropped, so the
        // client stays empty.
        if (com::Failed(com::OleRun(unknown.get()))) return;
        converter_ = com::QueryInterface<Interface>(unknown.get());
    }
    ~TypedClient() override {
        com::CoUninitialize();
        converter_.reset();
    }
    bool Empty() const override { return !converter_; }
    com::HRESULT Convert(const com::Variant& application, const com::Variant& applType,
                         const com::Variant& runType, const com::Variant& path) override {
        // An empty client never reaches a converter; callers such as a click pass this E_FAIL on.
        if (!converter_) return com::E_FAIL;
        return converter_->Convert(application, applType, runType, path);
    }

private:
    com::ComPtr<Interface> converter_;
};

} // namespace

std::unique_ptr<ConverterClient> CreateConverterClient(HostKind kind) {
    switch (kind) {
    case HostKind::Word:
        return std::make_unique<TypedClient<converters::IWordConverter>>(converters::kClsidWordConverter);
    case HostKind::Excel:
        return std::make_unique<TypedClient<converters::IExcelConverter>>(
            converters::kClsidExcelConverter);
    case HostKind::PowerPoint:
        // PowerPoint, and any value outside the three kinds, reach the final return and get the
        // PowerPoint converter.
        break;
    }
    return std::make_unique<TypedClient<converters::IPowerPointConverter>>(
        converters::kClsidPowerPointConverter);
}

} // namespace corvane::addin
