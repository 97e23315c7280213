/*
 * Holds one replaceable path translation for the whole process.
 */
#include "document/host_path.h"

#include <utility>

namespace sorvane {

namespace {

THostPathResolver& Resolver() {
    // Built on first use, so static initialisers may call it.
    static THostPathResolver resolver;
    return resolver;
}

}  // namespace

void SetHostPathResolver(THostPathResolver Resolver_) { Resolver() = std::move(Resolver_); }

std::string ResolveHostPath(const std::string& Path) {
    const THostPathResolver& resolve = Resolver();
    // Calling an empty std::function would throw.
    return resolve ? resolve(Path) : Path;
}

}  // namespace sorvane
