#include "platform/emf/RasterOps.h"

#include <cstddef>

namespace corvane::emf {

namespace {

// How the result of an operation depends on D for one pair of P and S bits: bit 0 is the
// result for D = 0, bit 1 the result for D = 1 (0: always 0, 1: not D, 2: D, 3: always 1).
int destinationForm(uint8_t code, int p, int s)
{
    const int at = p << 2 | s << 1;
    return (code >> at & 1) | (code >> (at + 1) & 1) << 1;
}

// A ternary code whose result is `bit(p, s)` whatever D is.
template <class Bit>
uint8_t codeOf(Bit&& bit)
{
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i)
        if (bit((i >> 2) & 1, (i >> 1) & 1))
            code |= uint8_t(1u << i);
    return code;
}

MixPlan binaryPlan(uint32_t rop2, uint8_t xCode)
{
    using C = MixStep::Colour;
    MixPlan plan;
    plan.xCode = xCode;
    auto steps = [&](std::initializer_list<MixStep> list) {
        for (const MixStep& s : list)
            plan.steps[size_t(plan.count++)] = s;
    };
    switch (rop2) {
    case R2_BLACK: steps({{Blend::Normal, C::Black}}); break;
    case R2_NOTMERGEPEN: steps({{Blend::Difference, C::White}, {Blend::Darken, C::NotX}}); break;
    case R2_MASKNOTPEN: steps({{Blend::Darken, C::NotX}}); break;
    case R2_NOTCOPYPEN: steps({{Blend::Normal, C::NotX}}); break;
    case R2_MASKPENNOT: steps({{Blend::Difference, C::White}, {Blend::Darken, C::X}}); break;
    case R2_NOT: steps({{Blend::Difference, C::White}}); break;
    case R2_XORPEN: steps({{Blend::Difference, C::X}}); break;
    case R2_NOTMASKPEN: steps({{Blend::Difference, C::White}, {Blend::Lighten, C::NotX}}); break;
    case R2_MASKPEN: steps({{Blend::Darken, C::X}}); break;
    case R2_NOTXORPEN: steps({{Blend::Difference, C::NotX}}); break;
    case R2_NOP: break;
    case R2_MERGENOTPEN: steps({{Blend::Lighten, C::NotX}}); break;
    case R2_MERGEPENNOT: steps({{Blend::Difference, C::White}, {Blend::Lighten, C::X}}); break;
    case R2_MERGEPEN: steps({{Blend::Lighten, C::X}}); break;
    case R2_WHITE: steps({{Blend::Normal, C::White}}); break;
    default: steps({{Blend::Normal, C::X}}); break; // R2_COPYPEN
    }
    return plan;
}

} // namespace

uint8_t ropCodeOfRop2(uint32_t rop2)
{
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        rop2 = R2_COPYPEN;
    const uint32_t table = rop2 - 1; // bit (P << 1 | D)
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i)
        if (table >> (((i >> 2) & 1) << 1 | (i & 1)) & 1)
            code |= uint8_t(1u << i);
    return code;
}

uint32_t applyRop(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code >> i & 1))
            continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out & 0xFFFFFF;
}

MixPlan mixPlan(uint8_t code)
{
    if (!ropUsesDestination(code))
        return binaryPlan(R2_COPYPEN, code);
    // The forms D takes over the four pairs of P and S bits, first seen first.
    int forms[2] = {-1, -1};
    int distinct = 0;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s) {
            const int f = destinationForm(code, p, s);
            if (f == forms[0] || f == forms[1])
                continue;
            if (distinct < 2)
                forms[distinct] = f;
            ++distinct;
        }
    if (distinct <= 2) {
        // A binary operation on X, where X picks the second form.
        const int f0 = forms[0], f1 = distinct == 2 ? forms[1] : forms[0];
        const uint8_t xCode = codeOf([&](int p, int s) { return distinct == 2 && destinationForm(code, p, s) == f1; });
        const uint32_t table = uint32_t(f0 | f1 << 2); // bit (X << 1 | D)
        return binaryPlan(table + 1, xCode);
    }
    // (D & A) ^ B: A where D passes through, B the result for D = 0.
    MixPlan plan;
    plan.aCode = codeOf([&](int p, int s) { const int f = destinationForm(code, p, s); return (f & 1) != (f >> 1); });
    plan.bCode = codeOf([&](int p, int s) { return (destinationForm(code, p, s) & 1) != 0; });
    if (plan.aCode != 0xFF)
        plan.steps[size_t(plan.count++)] = {Blend::Darken, MixStep::A};
    if (plan.bCode != 0)
        plan.steps[size_t(plan.count++)] = {Blend::Difference, MixStep::B};
    return plan;
}

} // namespace corvane::emf
