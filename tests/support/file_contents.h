// Whole files in and out, for tests (see loopback/file_contents.h).
#pragma once

#include "loopback/file_contents.h"

namespace lilan::test {

using tools::read_file;
using tools::write_file;

}  // namespace lilan::test
