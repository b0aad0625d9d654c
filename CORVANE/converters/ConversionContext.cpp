/*
 * Hands out the one per-process context, built on first use, and gives the Application dispatch
 * only when the stored Variant holds one.
 */
#include "CORVANE/converters/ConversionContext.h"

namespace corvane::converters {

ConversionContext& ConversionContext::Instance() {
    static ConversionContext context;
    return context;
}

com::ComPtr<com::IDispatch> ConversionContext::Application() const {
    if (application.vt() != com::VT_DISPATCH) return {};
    return com::ComPtr<com::IDispatch>(application.dispatch());
}

} // namespace corvane::converters
