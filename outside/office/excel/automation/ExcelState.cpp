/*
 * Keeps per-workbook caches and carries out opening, closing and printing for the Excel host.
 * Sheet geometry is cached per sheet and rebuilt once the workbook's version has moved. Decoded
 * pictures are cached per package part, misses included. Opening reads the package, turns its
 * failures into open errors and makes the new workbook active. Printing first paginates every
 * sheet, so the job's page total is known, and then draws the chosen page range.
 */
#include "outside/office/excel/automation/ExcelState.h"

#include <algorithm>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/print/Printer.h"
#include "outside/vesk/PrinterRegistry.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

namespace corvane::office::excel {

// A slot starts empty on first use, so the null test builds it then. After that it is rebuilt only
// when changed() has bumped the version: built at version 3, a Left put makes it 4, and the next
// call builds anew.
const SheetGeometry& OpenWorkbook::geometry(int sheet)
{
    auto& slot = geometries_[sheet];
    if (!slot.second || slot.first != version) {
        slot.second = std::make_unique<SheetGeometry>(book, book.sheets.at(size_t(sheet)));
        slot.first = version;
    }
    return *slot.second;
}

std::shared_ptr<const print::Picture> OpenWorkbook::picture(const std::string& part)
{
    auto it = pictures_.find(part);
    if (it != pictures_.end())
        return it->second;
    std::shared_ptr<const print::Picture> decoded;
    try {
        if (package && package->hasPart(part))
            decoded = print::Picture::decode(package->partBytes(part));
    } catch (const PackageError&) {
    }
    // An absent or undecodable part is cached as null too, so it is not read or decoded again on
    // later pages.
    pictures_[part] = decoded;
    return decoded;
}

std::shared_ptr<OpenWorkbook> ExcelState::open(const std::filesystem::path& file,
                                               const std::optional<std::u16string>& password)
{
    auto workbook = std::make_shared<OpenWorkbook>();
    // Kept absolute and normalized, so the name and folder given to page headers and print job
    // titles do not depend on the working directory.
    workbook->file = std::filesystem::absolute(file).lexically_normal();
    try {
        OpenOptions options;
        options.password = password;
        workbook->package = std::make_unique<Package>(Package::open(file, options));
        if (workbook->package->kind() != DocumentKind::Excel)
            throw PackageError(PackageError::Kind::NotOfficeDocument, "The file is not an Excel workbook");
        workbook->book = readWorkbook(*workbook->package);
    } catch (const PackageError& e) {
        raiseOpenError(DocumentKind::Excel, e, file);
    } catch (const xml::XmlError& e) {
        raiseOpenError(DocumentKind::Excel, PackageError(PackageError::Kind::Damaged, e.what()), file);
    }
    workbook->hasPassword = workbook->package->source() == SourceFormat::EncryptedPackage;
    workbook->activeSheet = workbook->book.activeSheet;
    workbooks.push_back(workbook);
    active = workbook;
    return workbook;
}

void ExcelState::close(const std::shared_ptr<OpenWorkbook>& workbook)
{
    // Objects still holding this workbook's shared pointer can see the flag after it leaves the
    // list. The active workbook falls back to the last one still open, or to none.
    workbook->closed = true;
    std::erase(workbooks, workbook);
    if (active == workbook)
        active = workbooks.empty() ? nullptr : workbooks.back();
}

std::u16string firstInstalledPrinter()
{
    registry::RegKey printers;
    if (printers.Open(registry::HKEY_LOCAL_MACHINE, vesk::kPrintersKey) != registry::ERROR_SUCCESS)
        return {};
    std::string name;
    // Walks the printers key's subkeys in enumeration order and returns the first name the printer
    // registry finds. A key that cannot be opened, or no match, gives an empty string.
    for (registry::DWORD i = 0; printers.EnumKey(i, name) == registry::ERROR_SUCCESS; ++i)
        if (vesk::findPrinter(name))
            return platform::toUtf16(name);
    return {};
}

int paintSheets(OpenWorkbook& workbook, const std::vector<int>& sheets, int from, int to,
                const std::function<print::PageCanvas(double widthPt, double heightPt)>& newPage,
                const std::function<void(print::PageCanvas&)>& done)
{
    struct Planned {
        int sheet;
        PrintLayout layout;
    };
    // The first pass paginates every printable sheet, so the job's total page count is known
    // before any page is drawn. Pages are numbered across all sheets.
    std::vector<Planned> plan;
    int total = 0;
    for (int s : sheets) {
        const Sheet& sheet = workbook.book.sheets.at(size_t(s));
        if (sheet.part.empty() || sheet.isChart)
            continue;
        // A sheet with nothing on it gives no page, as a blank sheet in a printed workbook does.
        const DefinedName* area = workbook.book.findName(u"_xlnm.Print_Area", s);
        // The print area must be a name local to this very sheet; such a sheet is printed even
        // when it shows nothing.
        if (!workbook.geometry(s).showsAnything() && sheet.textBoxes.empty() && !(area && area->localSheet == s))
            continue;
        plan.push_back({s, paginate(workbook.book, s, workbook.geometry(s))});
        total += int(plan.back().layout.pages.size());
    }
    int number = 0, drawn = 0;
    for (const Planned& p : plan) {
        for (size_t i = 0; i < p.layout.pages.size(); ++i) {
            ++number;
            // from and to select by job-wide number. With sheets of 2 and 3 pages and from 3, to
            // 4, numbers 1 to 5 are counted, pages 3 and 4 are drawn, both carry total 5, and the
            // result is 2.
            if ((from > 0 && number < from) || (to > 0 && number > to))
                continue;
            print::PageCanvas page = newPage(p.layout.paperWidth, p.layout.paperHeight);
            PageContext context{number, total, platform::toUtf16(workbook.file.filename().string()),
                                platform::toUtf16(workbook.file.parent_path().string())};
            paintPage(page, workbook.book, p.sheet, workbook.geometry(p.sheet), p.layout, i, context,
                      [&](const std::string& part) { return workbook.picture(part); });
            done(page);
            ++drawn;
        }
    }
    return drawn;
}

void printSheets(ExcelState& state, OpenWorkbook& workbook, const std::vector<int>& sheets, std::u16string printer,
                 int from, int to)
{
    // An empty name means the application's active printer. A printer the print layer cannot find
    // becomes Excel's error naming PrintOut.
    if (printer.empty())
        printer = state.activePrinter;
    std::optional<print::Printer> target;
    try {
        target = print::Printer::byName(printer);
    } catch (const print::PrinterError& e) {
        raiseOfficeError(kExcelError, std::string("Method 'PrintOut' failed: ") + e.what());
    }
    print::PrintJob job = target->start(u"Microsoft Excel - " + platform::toUtf16(workbook.file.filename().string()));
    paintSheets(
        workbook, sheets, from, to, [&](double width, double height) { return target->newPage(width, height); },
        [&](print::PageCanvas& page) { job.addPage(page); });
    // A page range or sheet list that yields no pages raises before the job is finished.
    if (job.pageCount() == 0)
        raiseOfficeError(kExcelError, "Nothing to print: the selection holds no pages");
    job.finish();
}

} // namespace corvane::office::excel
