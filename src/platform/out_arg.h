// An out-parameter the caller may omit (nullptr): the routine writes it either way, into a
// value of its own when it was omitted, so the routine's steps never test for it.
#pragma once

namespace lilan {

template <typename T>
class OutArg {
 public:
  explicit OutArg(T* given) : target_(given != nullptr ? given : &own_) {}
  OutArg(const OutArg&) = delete;
  OutArg& operator=(const OutArg&) = delete;

  T& operator*() const { return *target_; }
  T* operator->() const { return target_; }
  T* get() const { return target_; }

 private:
  T own_{};
  T* target_;
};

}  // namespace lilan
