// What the Core Data sources share: the property bag's operations, the model questions, the
// managed objects' value store and the accessor installation.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/coredata/coredata.h"
#include "runtime/foundation/dictionary.h"

namespace vh {

struct Environment;

CoreDataPropertyBag* coredata_bag(Environment& env, GuestAddr obj);
void coredata_bag_set_object(Environment& env, GuestAddr obj, std::string_view key, GuestAddr value, bool copy);
void coredata_bag_set_number(Environment& env, GuestAddr obj, std::string_view key, double value);
GuestAddr coredata_bag_get_object(Environment& env, GuestAddr obj, std::string_view key);
std::optional<double> coredata_bag_number(Environment& env, GuestAddr obj, std::string_view key);
uint32_t coredata_bag_get_number(Environment& env, GuestAddr obj, std::string_view key, uint32_t fallback);
void coredata_bag_dealloc(Environment& env, GuestAddr self, GuestAddr cmd);
// The UTF-8 text of the object's "name" setting; empty without a bag or a name.
std::string coredata_name_text(Environment& env, GuestAddr obj);

std::optional<GuestAddr> coredata_model_entity_named(Environment& env, GuestAddr model, std::string_view wanted);
GuestAddr coredata_entity_class(Environment& env, GuestAddr entity);
std::vector<std::pair<std::string, uint32_t>> coredata_entity_attributes(Environment& env, GuestAddr entity);
// An entity read from a model file keeps only its own properties under this key; the list it
// answers (its superentity's, then its own, a name inherited not listed twice) is made when it is
// first asked for, so a deep hierarchy is neither copied level by level nor held in full.
inline constexpr std::string_view kInheritedPropertiesKey = "ownPropertiesBelowSuperentity";
// The entity's properties with those it inherits; 0 for none.
GuestAddr coredata_entity_properties(Environment& env, GuestAddr entity);

// The managed object's state; nullptr for nil or an object without one.
ManagedObjectState* coredata_object_state(Environment& env, GuestAddr obj);

// Installs the entity's accessors on its class and returns the class.
GuestAddr coredata_install_accessors(Environment& env, GuestAddr entity);
void coredata_set_attribute_value(Environment& env, GuestAddr obj, const std::string& key, GuestAddr value);
enum class CoreDataList { Inserted, Updated, Deleted };
bool coredata_object_in_context_list(Environment& env, GuestAddr obj, CoreDataList list);
GuestAddr coredata_send_to_nsobject(Environment& env, GuestAddr receiver, std::string_view selector,
                                    std::span<const uint32_t> words);

// Sets the entity's subentities to the array (+1 when `owned`, given up) and makes the entity the
// superentity of each; the entities it had before that still name it lose their superentity.
void coredata_entity_set_subentities(Environment& env, GuestAddr entity, GuestAddr array, bool owned);

// NSManagedObjectModel's methods over compiled model files (model_load.cpp).
GuestAddr coredata_model_init_with_url(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr url);
GuestAddr coredata_model_by_merging(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr models);
GuestAddr coredata_model_merged_from_bundles(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr bundles);

std::span<const HostClassDescriptor> coredata_model_classes();

// The entity that took the property description, or the model that took the entity, into its
// list first; 0 when none holds it.
GuestAddr coredata_owner(Environment& env, GuestAddr child);

// Records a change for the context's next objects-did-change notification, which the main run
// loop's next pass posts for a change made on the main thread.
void coredata_note_pending(Environment& env, GuestAddr context, ManagedObjectContextState& c, GuestAddr obj,
                           CoreDataList list);
// Keeps the object's values as they are now as its committed values (once until forgotten).
void coredata_snapshot_values(Environment& env, GuestAddr obj);
// Drops the committed values; with restore, they become the object's values again.
void coredata_forget_snapshot(Environment& env, GuestAddr obj, bool restore);

// An autoreleased NSError in NSCocoaErrorDomain with the code and user info.
GuestAddr coredata_error(Environment& env, int32_t code, std::span<const NsPair> info);
// One error as it is; several as one error 1560 that lists them under NSDetailedErrors.
GuestAddr coredata_combined_error(Environment& env, const std::vector<GuestAddr>& errors);

// The model's entity version hashes by entity name, and its version identifiers as an array
// (both autoreleased; for the store's metadata).
GuestAddr coredata_model_version_hashes(Environment& env, GuestAddr model);
GuestAddr coredata_model_version_identifiers(Environment& env, GuestAddr model);

// The metadata that the store file at the URL keeps (the type alone, when given, for a file that
// keeps none), and its replacement in the file; failures come back as NSErrors.
GuestAddr coredata_store_metadata_at(Environment& env, GuestAddr type, GuestAddr url, GuestAddr error_out);
bool coredata_set_store_metadata_at(Environment& env, GuestAddr metadata, GuestAddr url, GuestAddr error_out);

// The coordinator a context works with: its own, or its nearest ancestor's; 0 for none.
GuestAddr coredata_context_coordinator(Environment& env, GuestAddr context);

}  // namespace vh
