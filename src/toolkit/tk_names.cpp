/*
 * Expands the one registry list from tk_names.h three ways: property names indexed by P, type
 * names indexed by T, and every declared name, NAME-only entries included, in declaration order. P
 * and T are built from the same list with the same filters, so each enumerator's value is its
 * position in the matching table, and a name lookup is a plain array index.
 */
#include "toolkit/tk_names.h"

#include <array>

namespace omfx::tk {

namespace {

// Used for PROPERTY and TYPE entries: keeps the name string and drops the enumerator.
#define OMFX_TK_NAME_OF(e, name) name,
// Used for NAME entries, which carry only a name.
#define OMFX_TK_NAME(name) name,
// Drops the entries of the kinds a table does not hold.
#define OMFX_TK_SKIP(...)

// Registered properties in registry order, followed by the unregistered ones, which is the same
// order as the enumerators of P.
constexpr std::array<const char*, static_cast<size_t>(P::Count)> kProperties = {OMFX_TK_REGISTRY(
    OMFX_TK_NAME_OF, OMFX_TK_SKIP, OMFX_TK_SKIP) OMFX_TK_UNREGISTERED_PROPERTIES(OMFX_TK_NAME_OF)};

constexpr std::array<const char*, static_cast<size_t>(T::Count)> kTypes = {
    OMFX_TK_REGISTRY(OMFX_TK_SKIP, OMFX_TK_NAME_OF, OMFX_TK_SKIP)};

// All three entry kinds, interleaved as they appear in the registry, which is the order in which a
// new file declares them.
constexpr const char* kRegistry[] = {
    OMFX_TK_REGISTRY(OMFX_TK_NAME_OF, OMFX_TK_NAME_OF, OMFX_TK_NAME)};

#undef OMFX_TK_NAME_OF
#undef OMFX_TK_NAME
#undef OMFX_TK_SKIP

} // namespace

// p must be below P::Count; the table is indexed without a check.
const char* PropertyName(P p) {
    return kProperties[static_cast<size_t>(p)];
}
const char* TypeName(T t) {
    return kTypes[static_cast<size_t>(t)];
}

// The span points into a static array, so it stays valid for the whole program.
std::span<const char* const> RegistryNames() {
    return kRegistry;
}

} // namespace omfx::tk
