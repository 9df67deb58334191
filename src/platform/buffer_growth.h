// Growing a body that is read chunk by chunk and appended to in place, and copying a large one.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace lilan::platform {

// Makes room for `more` bytes behind the end of `bytes`. The capacity grows fourfold rather than
// twofold: each move to a larger buffer writes the whole body again, while capacity reserved
// but not yet written costs no memory. Large reserves are backed by huge pages where the system
// offers them, since first-touch faults on small pages cost more than the copying itself.
void reserve_for_append(ByteSet& bytes, std::size_t more);

// A text holding a copy of `size` bytes from `first`; a large one is backed by huge pages like
// a grown body, since its first-touch faults would cost more than the copy.
GbkText copy_to_text(const char* first, std::size_t size);

}  // namespace lilan::platform
