// ComObject: one shared, reference-counted hold on a component.
#pragma once

#include <memory>

#include "platform/com/com_component.h"

namespace lilan::platform {

// A copy is a second reference to the same component; the last reference released ends it.
class ComObject {
 public:
  ComObject() = default;
  explicit ComObject(std::shared_ptr<ComComponent> component) : component_(std::move(component)) {}

  ComComponent* get() const { return component_.get(); }
  bool empty() const { return component_ == nullptr; }
  void reset() { component_.reset(); }

 private:
  std::shared_ptr<ComComponent> component_;
};

// The destination (which should hold nothing) receives a second reference to the source's
// component.
void com_object_copy(ComObject& destination, const ComObject& source);
// Releases the holder's reference; an empty holder stays empty.
void com_object_clear(ComObject& holder);
// True when the holder has no component.
bool com_object_is_empty(const ComObject& holder);

}  // namespace lilan::platform
