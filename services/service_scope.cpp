// SPDX-License-Identifier: MIT
#include "services/service_scope.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace service_scope_detail {
Bound bound;

void OutsideARun(const char* what) {
    std::fprintf(stderr, "zubzab: %s was used outside a run of the program\n", what);
    std::abort();
}
}  // namespace service_scope_detail

using service_scope_detail::bound;

ServiceScope::ServiceScope(Machine& machine, Host& host) {
    // Thrown before the binding changes, so the living scope stays bound; the destructor does not
    // run for a scope whose constructor threw.
    if (bound.TheMachine != nullptr) throw std::logic_error("a second run of the program while one is alive");
    bound = {&machine, &host, &graphics_};
}

// With the pointers null again, a later service call aborts instead of reaching a finished run's
// objects.
ServiceScope::~ServiceScope() { bound = {}; }

Host& TheHost() {
    if (bound.TheHost == nullptr) service_scope_detail::OutsideARun("the host");
    return *bound.TheHost;
}
