#pragma once
// Stream data qpdf reads from the spool when the file is written.

#include <memory>

#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/detail/Spool.h"

namespace pdf::detail {

// Hands the bytes of `ref` to qpdf; the spool must outlive the written file.
std::shared_ptr<QPDFObjectHandle::StreamDataProvider> spooledStream(const Spool& spool, Spool::Ref ref);

} // namespace pdf::detail
