#pragma once
// What the Excel host keeps behind its automation objects: the application's settings and the
// open workbooks, each with its model, its package (for pictures), its file and its saved state,
// and printing a sheet or a workbook to a printer by name.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/excel/layout/Pagination.h"
#include "outside/office/excel/layout/SheetPainter.h"
#include "outside/office/excel/model/Workbook.h"

#include <functional>

namespace corvane::office::excel {

struct OpenWorkbook {
    std::filesystem::path file;
    std::unique_ptr<Package> package;
    Workbook book;
    bool saved = true;
    bool hasPassword = false;
    bool closed = false;
    int activeSheet = 0;
    uint64_t version = 0; // grows with every change that moves or hides something

    // The geometry of a sheet as it is now (kept until something changes).
    const SheetGeometry& geometry(int sheet);
    std::shared_ptr<const print::Picture> picture(const std::string& part);
    void changed()
    {
        saved = false;
        ++version;
    }

private:
    std::map<int, std::pair<uint64_t, std::unique_ptr<SheetGeometry>>> geometries_;
    std::map<std::string, std::shared_ptr<const print::Picture>> pictures_;
};

struct ExcelState {
    std::u16string activePrinter;
    bool screenUpdating = true;
    bool visible = true;
    bool displayAlerts = true;
    int windowView = 1; // xlNormalView
    std::vector<std::shared_ptr<OpenWorkbook>> workbooks;
    std::shared_ptr<OpenWorkbook> active;

    std::shared_ptr<OpenWorkbook> open(const std::filesystem::path& file, const std::optional<std::u16string>& password);
    void close(const std::shared_ptr<OpenWorkbook>& workbook);
};

// Draws the printed pages of sheets (in this order), pages `from`..`to` of the whole job (0: no
// limit): each on a canvas of its paper size from `newPage`, handed to `done` when drawn. The
// number of pages drawn.
int paintSheets(OpenWorkbook& workbook, const std::vector<int>& sheets, int from, int to,
                const std::function<print::PageCanvas(double widthPt, double heightPt)>& newPage,
                const std::function<void(print::PageCanvas&)>& done);

// Prints sheets (in this order) to the printer named `printer` ("" for the active printer), pages
// `from`..`to` of the whole job (0: no limit). Throws com::ComError 0x800A03EC for an unknown
// printer.
void printSheets(ExcelState& state, OpenWorkbook& workbook, const std::vector<int>& sheets, std::u16string printer,
                 int from = 0, int to = 0);

// The printer an application starts with: the first one the system lists, or none.
std::u16string firstInstalledPrinter();

} // namespace corvane::office::excel
