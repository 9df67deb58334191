// The eleven parameters of the WinInet request routines, in their documented order. In
// parameters are optional values (omitted reads as empty or 0); in/out and out parameters
// are pointers, nullptr when omitted. Only cookies and proxy are ever tested for being given.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan {

struct FetchWinInetArgs {
  std::string_view url{};
  OptionalArg<std::int32_t> method{};
  OptionalArg<std::string_view> data{};
  GbkText* cookies = nullptr;
  GbkText* returned_cookies = nullptr;
  GbkText* headers = nullptr;
  GbkText* location = nullptr;
  OptionalArg<std::int32_t> no_redirect{};
  ByteSet* body_bytes = nullptr;
  OptionalArg<std::string_view> proxy{};
  GbkText* returned_headers = nullptr;
};

}  // namespace lilan
