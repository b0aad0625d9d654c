#pragma once
// A workbook object that answers what the sheet dialog asks of Excel: "Sheets", its "Count" and
// "Item"(i), and each sheet's "Name". The dialog renderer and the tests use it where no Excel
// is at hand.

#include "platform/com/Dispatch.h"

#include <string>
#include <vector>

namespace corvane::ui {

class SampleSheet : public com::DispatchObject<SampleSheet, com::IDispatch> {
public:
    explicit SampleSheet(std::u16string name) : name_(std::move(name)) {}
    static std::span<const com::DispatchMember<SampleSheet>> Members() {
        static const com::DispatchMember<SampleSheet> members[] = {
            {1, u"Name", com::DISPATCH_PROPERTYGET, 0,
             [](SampleSheet& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.name_);
                 return com::S_OK;
             }},
        };
        return members;
    }
    const std::u16string& Name() const { return name_; }

private:
    std::u16string name_;
};

class SampleWorkbook : public com::DispatchObject<SampleWorkbook, com::IDispatch> {
public:
    explicit SampleWorkbook(const std::vector<std::u16string>& names) {
        for (const auto& name : names)
            sheets_.emplace_back(new SampleSheet(name));
    }
    static std::span<const com::DispatchMember<SampleWorkbook>> Members() {
        // The workbook is its own Sheets collection: Sheets, Count and Item(1-based).
        static const com::DispatchMember<SampleWorkbook> members[] = {
            {1, u"Sheets", com::DISPATCH_PROPERTYGET, 0,
             [](SampleWorkbook& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(com::ComPtr<com::IDispatch>(&self));
                 return com::S_OK;
             }},
            {2, u"Count", com::DISPATCH_PROPERTYGET, 0,
             [](SampleWorkbook& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(static_cast<int32_t>(self.sheets_.size()));
                 return com::S_OK;
             }},
            {3, u"Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1,
             [](SampleWorkbook& self, com::DispatchArgs& a, com::Variant& r) {
                 int32_t i = a.I4(0);
                 if (i < 1 || i > static_cast<int32_t>(self.sheets_.size()))
                     return com::E_INVALIDARG;
                 r = com::Variant(self.sheets_[i - 1]);
                 return com::S_OK;
             }},
        };
        return members;
    }
    com::IDispatch* SheetAt(int index) const { return sheets_[index].get(); }

private:
    std::vector<com::ComPtr<com::IDispatch>> sheets_;
};

} // namespace corvane::ui
