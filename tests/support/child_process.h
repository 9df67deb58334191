// A program that a test starts and stops by its process id, never by name (see
// loopback/child_process.h).
#pragma once

#include "loopback/child_process.h"

namespace lilan::test {

using tools::ChildProcess;

}  // namespace lilan::test
