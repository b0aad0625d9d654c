#pragma once
// A workbook written by the tests: every feature the Excel importer reads (fonts and number
// formats, column widths and row heights, merged cells, hyperlinks to addresses and locations,
// comments, form controls, page setup, header and footer, a manual break, defined names) on
// sheet 1, and a plain second sheet.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "outside/office/testing/PackageBuilder.h"
#include "platform/com/Automation.h"

namespace corvane::office::excel::test {

testing::PackageBuilder fixtureWorkbook();

// Late-bound calls as the importers make them.
com::Variant get(const com::Variant& object, std::u16string_view name, std::vector<com::Variant> args = {});
com::Variant call(const com::Variant& object, std::u16string_view name, std::vector<com::Variant> args = {});
void put(const com::Variant& object, std::u16string_view name, com::Variant value);
com::HRESULT errorOf(const std::function<void()>& body);

} // namespace corvane::office::excel::test
