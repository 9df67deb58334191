// What a component behind a ProgID does; the bridge calls reach it by member name.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace lilan::platform {

class Variant;

// Member names are ASCII and compared without regard to case, as dispatch names are.
// Every member answers nullopt (or false) for a failure; none throws.
class ComComponent {
 public:
  virtual ~ComComponent() = default;

  // A property read, with the index arguments of indexed properties such as "Item".
  virtual std::optional<Variant> get_property(std::string_view name,
                                              std::span<const Variant> args) = 0;
  virtual bool set_property(std::string_view name, const Variant& value) = 0;
  virtual std::optional<Variant> call(std::string_view name, std::span<const Variant> args) = 0;
  // The value the object stands for where a plain value is asked of it; none by default.
  virtual std::optional<Variant> default_value();
};

// Whether two member names are equal, ignoring ASCII case.
bool member_name_is(std::string_view name, std::string_view expected);

}  // namespace lilan::platform
