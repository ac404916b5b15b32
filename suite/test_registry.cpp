#include "suite/test_registry.h"

#include <algorithm>
#include <vector>

namespace suite {
namespace {

struct Rows {
    std::vector<runner::TestCase> rows;
    bool sorted = false;
};

// Built on first use, so registrations from any source file find it ready.
Rows& rows() {
    static Rows all;
    return all;
}

}  // namespace

TestRegistration::TestRegistration(const runner::TestCase& row) {
    rows().rows.push_back(row);
    rows().sorted = false;
}

std::span<const runner::TestCase> registry() {
    Rows& all = rows();
    if (!all.sorted) {
        std::sort(
            all.rows.begin(), all.rows.end(),
            [](const runner::TestCase& a, const runner::TestCase& b) { return a.name < b.name; });
        all.sorted = true;
    }
    return all.rows;
}

}  // namespace suite
