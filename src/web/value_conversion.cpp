#include "web/value_conversion.h"

namespace lilan {}  // namespace lilan
