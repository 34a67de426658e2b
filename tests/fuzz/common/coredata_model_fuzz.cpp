// Compiled Core Data model files of any content: the reader gives a model or why the bytes are
// none, never a crash, and every superentity and subentity it names is an entity of the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/coredata/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = vh::coredata_model_read(std::span<const uint8_t>(data, size));
  const auto* model = std::get_if<vh::CoreDataFileModel>(&read);
  if (!model) return 0;
  const size_t n = model->entities.size();
  for (const vh::CoreDataFileEntity& e : model->entities) {
    if (e.superentity && *e.superentity >= n) std::abort();
    for (size_t s : e.subentities)
      if (s >= n) std::abort();
  }
  return 0;
}
