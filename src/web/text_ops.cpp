#include "web/text_ops.h"

namespace lilan {}  // namespace lilan
