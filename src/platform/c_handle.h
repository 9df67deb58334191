// A C library's handle, owned: the unique_ptr calls the library's own close function, so each
// handle type is declared once as CHandle<&close_function> and needs no deleter of its own.
#pragma once

#include <memory>

namespace lilan::platform {

namespace detail {

// The object type a close function takes a pointer to.
template <typename Close>
struct ClosedType;
template <typename Result, typename T>
struct ClosedType<Result (*)(T*)> {
  using type = T;
};
template <typename Result, typename T>
struct ClosedType<Result (*)(T*) noexcept> {
  using type = T;
};

}  // namespace detail

template <auto Close>
struct CloseWith {
  template <typename T>
  void operator()(T* handle) const {
    Close(handle);
  }
};

// Holds nothing when nullptr; Close runs only for a handle held.
template <auto Close>
using CHandle =
    std::unique_ptr<typename detail::ClosedType<decltype(Close)>::type, CloseWith<Close>>;

}  // namespace lilan::platform
