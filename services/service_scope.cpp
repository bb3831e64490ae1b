#include "services/service_scope.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace service_scope_detail {
Bound bound;
}  // namespace service_scope_detail

using service_scope_detail::bound;

ServiceScope::ServiceScope(Machine& machine, Host& host) {
    if (bound.TheMachine != nullptr) throw std::logic_error("a second run of the program while one is alive");
    bound = {&machine, &host, &graphics_};
}

ServiceScope::~ServiceScope() { bound = {}; }

Host& TheHost() {
    if (bound.TheHost == nullptr) {
        // A console service called outside any run: a fault of the caller.
        std::fputs("zubzab: a console service was called outside a run of the program\n", stderr);
        std::abort();
    }
    return *bound.TheHost;
}
