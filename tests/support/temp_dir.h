// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include "loopback/temp_dir.h"

namespace lilan::test {

using tools::TempDir;

}  // namespace lilan::test
