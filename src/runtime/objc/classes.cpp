// The lists of every host class table and host category list, in registration order. Each
// framework module that implements classes adds one line for its table here.
#include "runtime/objc/host_class.h"

namespace vh {

namespace {
constexpr HostClassTable kTables[] = {
    {},
};
constexpr HostCategoryList kCategories[] = {
    {},
};
}  // namespace

std::span<const HostClassTable> objc_host_class_tables() { return kTables; }
std::span<const HostCategoryList> objc_host_category_lists() { return kCategories; }

}  // namespace vh
