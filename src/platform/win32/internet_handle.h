// Closes WinInet and WinHttp handles when they go out of scope.
#pragma once

#include <utility>

#include "platform/win32/internet_types.h"
#include "platform/win32/winhttp.h"
#include "platform/win32/wininet.h"

namespace lilan::win32 {

// One handle, closed with its library's close function; 0 holds nothing.
template <auto Close>
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = 0) : handle_(handle) {}
  ~InternetHandle() { reset(); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  InternetHandle(InternetHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  InternetHandle& operator=(InternetHandle&&) = delete;

  HINTERNET get() const { return handle_; }
  // Closes the handle held and holds `handle` instead.
  void reset(HINTERNET handle = 0) {
    if (handle_ != 0) Close(handle_);
    handle_ = handle;
  }

 private:
  HINTERNET handle_;
};

// The session, connection and request of one fetch. Members close in reverse order: the
// request first, the session last.
template <auto Close>
struct InternetHandles {
  InternetHandle<Close> session;
  InternetHandle<Close> connection;
  InternetHandle<Close> request;
};

using WinInetHandle = InternetHandle<&InternetCloseHandle>;
using WinInetHandles = InternetHandles<&InternetCloseHandle>;
using WinHttpHandles = InternetHandles<&WinHttpCloseHandle>;

}  // namespace lilan::win32
