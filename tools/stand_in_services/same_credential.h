// How the services compare what a client sends with the credentials they expect.
#pragma once

#include <string_view>

namespace lilan::tools {

// Whether the given credential is the expected one, compared in a time that does not depend
// on where they differ; an empty expected credential matches nothing.
bool same_credential(std::string_view given, std::string_view expected);

}  // namespace lilan::tools
