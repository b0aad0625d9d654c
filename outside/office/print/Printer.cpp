/*
 * Finds a registered virtual printer by the name an application reports and starts jobs on it,
 * attaching a notifier when the printer's entry names a class. Each page reaches its job as
 * finished metafile bytes.
 */
#include "outside/office/print/Printer.h"

#include "outside/vesk/RemoteNotify.h"
#include "platform/com/Activation.h"
#include "platform/text/Utf16.h"

namespace corvane::office::print {

std::u16string withoutPort(std::u16string_view name)
{
    // The last " on " counts only if something follows it and the name ends in ':', so "X on
    // Ne01:" gives "X" while "X on Y" stays whole.
    const size_t on = name.rfind(u" on ");
    if (on != std::u16string_view::npos && name.size() > on + 4 && name.back() == u':')
        return std::u16string(name.substr(0, on));
    return std::u16string(name);
}

void PrintJob::addPage(const PageCanvas& page)
{
    job_->AddPage(page.finish());
}

std::u16string PrintJob::finish()
{
    return job_->Finish();
}

Printer Printer::byName(std::u16string_view name)
{
    // The name as given is tried first, so a printer whose real name carries the port is still
    // matched exactly.
    for (const std::u16string& candidate : {std::u16string(name), withoutPort(name)})
        if (auto entry = vesk::findPrinter(platform::toUtf8(candidate)))
            return Printer(candidate, std::move(*entry));
    throw PrinterError("There is no printer named \"" + platform::toUtf8(name) + "\"");
}

Printer::Printer(std::u16string name, vesk::PrinterEntry entry)
    : name_(std::move(name)), entry_(std::move(entry)),
      printer_(std::make_shared<vesk::VirtualPrinter>(entry_.guid))
{
    // The class told of finished jobs: a braced CLSID, or a ProgID the registry resolves.
    if (entry_.notifyClass.empty())
        return;
    com::CLSID clsid{};
    const std::u16string notify = platform::toUtf16(entry_.notifyClass);
    bool known = false;
    // front() is reached only for a non-empty class, since empty ones returned above; a class that
    // neither parses nor resolves leaves the printer without a notifier instead of failing.
    if (notify.front() == u'{') {
        if (auto parsed = platform::Guid::parse(entry_.notifyClass)) {
            clsid = *parsed;
            known = true;
        }
    } else {
        known = com::Succeeded(com::CLSIDFromProgID(notify, &clsid));
    }
    if (known)
        printer_->SetNotify(com::MakeCom<vesk::RemoteVeskNotify>(clsid));
}

PrintJob Printer::start(std::u16string_view documentName) const
{
    return PrintJob(printer_->Start(platform::toUtf8(documentName)));
}

} // namespace corvane::office::print
