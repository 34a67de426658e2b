// NSBundle: the main bundle (the app folder as the guest sees it) and bundles for other guest
// folders, their info dictionaries, resource lookup through the bundle root and the preferred
// localization folders, and localized strings read from strings tables. Bundle objects and the
// main info dictionary are permanent. Nothing found on disk is cached: every lookup asks the host.
#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The bundles' state in the Environment.
struct BundleRegistry {
  std::map<std::string, GuestAddr> by_path;  // normalised guest path -> bundle object; never removed
  GuestAddr main_bundle = 0;
  GuestAddr main_info = 0;
};

// The guest folder an object stands for: its own path, or the main bundle's for an object
// without bundle state.
std::string ns_bundle_path(Environment& env, GuestAddr obj);

// The guest path of name.type in the bundle folder (and subdirectory), then in the preferred
// localization folders; none when nothing exists there (with tracing on, one trace line).
std::optional<std::string> ns_bundle_find_resource(Environment& env, std::string_view bundle_path,
                                                   std::string_view name, std::string_view type,
                                                   std::string_view subdirectory);
// The same in the main bundle.
std::optional<std::string> ns_bundle_find_main_resource(Environment& env, std::string_view name,
                                                        std::string_view type, std::string_view subdirectory = {});
// An autoreleased file NSURL of the resource, or 0; a nil name answers 0.
GuestAddr ns_bundle_resource_url(Environment& env, GuestAddr bundle, GuestAddr name, GuestAddr type,
                                 GuestAddr subdirectory);
// The names of the bundle's ".lproj" folders (and, for the main bundle, CFBundleLocalizations),
// sorted by bytes.
std::vector<std::string> ns_bundle_localizations(Environment& env, std::string_view bundle_path);
// Of "en", "English", the development region and "Base", in this order, those the bundle has.
std::vector<std::string> ns_bundle_preferred_languages(Environment& env, std::string_view bundle_path);
// The localization chosen among the candidates (index), given the development region.
std::optional<size_t> ns_preferred_localization(std::span<const std::string> candidates, std::string_view region);

std::span<const HostClassDescriptor> foundation_bundle_classes();
// NSBundle's URL forms, side folders, localized and cross-bundle lookups and loading answers
// (bundle_members.cpp).
std::span<const HostCategoryDescriptor> foundation_bundle_member_categories();
// NSURL's bookmarks and file reference URLs (url_bookmarks.cpp).
std::span<const HostCategoryDescriptor> foundation_url_bookmark_categories();

}  // namespace vh
