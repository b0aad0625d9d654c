#pragma once
// Scoped cairo_save/cairo_restore, so a damaged record that throws half-way never leaves the
// context one level deeper.

#include <cairo.h>

namespace corvane::emf {

class CairoSave {
public:
    explicit CairoSave(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
    ~CairoSave() { cairo_restore(cr_); }
    CairoSave(const CairoSave&) = delete;
    CairoSave& operator=(const CairoSave&) = delete;

private:
    cairo_t* cr_;
};

} // namespace corvane::emf
