#include "web/byte_set_ops.h"

namespace lilan {}  // namespace lilan
