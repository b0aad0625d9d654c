#pragma once
// The printer an Office host prints to: found by the name the application's ActivePrinter holds
// (the name the service's GetPrinterName reports, "<name> on <port>:" accepted too), printing
// pages drawn on PageCanvas through the print engine's virtual printer, which spools the job and
// tells the class the printer's entry names.
//
//     Printer printer = Printer::byName(app.activePrinter);   // throws PrinterError
//     PrintJob job = printer.start(u"Microsoft Word - report.docx");
//     PageCanvas page = printer.newPage(612, 792);
//     ... draw ...
//     job.addPage(page);
//     std::u16string id = job.finish();                       // spooled, service told

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "outside/office/print/PageCanvas.h"
#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/VirtualPrinter.h"

namespace corvane::office::print {

class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The printer's name without the port an application may add ("X on Ne01:" is "X").
std::u16string withoutPort(std::u16string_view name);

class PrintJob {
public:
    PrintJob(std::unique_ptr<vesk::PrintJob> job) : job_(std::move(job)) {}
    void addPage(const PageCanvas& page);
    int pageCount() const { return job_->PageCount(); }
    // Publishes the job (nothing is spooled before) and notifies; returns its identifier.
    // A job that is destroyed unfinished leaves nothing behind.
    std::u16string finish();

private:
    std::unique_ptr<vesk::PrintJob> job_;
};

class Printer {
public:
    // Throws PrinterError when no printer of that name is installed.
    static Printer byName(std::u16string_view name);

    const std::u16string& name() const { return name_; }
    int dpi() const { return int(entry_.dpiY); }
    const vesk::PrinterEntry& entry() const { return entry_; }

    PageCanvas newPage(double widthPt, double heightPt) const { return PageCanvas(widthPt, heightPt, dpi()); }
    PrintJob start(std::u16string_view documentName) const;

private:
    Printer(std::u16string name, vesk::PrinterEntry entry);

    std::u16string name_;
    vesk::PrinterEntry entry_;
    std::shared_ptr<vesk::VirtualPrinter> printer_;
};

} // namespace corvane::office::print
