// The URL steps that the two WinInet modules' copies share; each copy passes its own module's
// marker routine and host routine. Not for use outside those modules.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace lilan::detail {

using TextBetweenRoutine = GbkText (*)(std::string_view, std::string_view, std::string_view,
                                       OptionalArg<std::int32_t>, OptionalArg<bool>);
using UrlHostRoutine = GbkText (*)(std::string_view, OptionalArg<bool>, OptionalArg<bool>);

GbkText url_host_steps(std::string_view url, OptionalArg<bool> main_domain,
                       OptionalArg<bool> keep_port, TextBetweenRoutine text_between_routine);
std::int32_t url_port_steps(std::string_view url, UrlHostRoutine url_host_routine);
GbkText url_path_steps(std::string_view url, UrlHostRoutine url_host_routine);

}  // namespace lilan::detail
