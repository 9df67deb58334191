// Growing a body that is read chunk by chunk and appended to in place, and copying a large one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace lilan::platform {

// Makes room for `more` bytes behind the end of `bytes`. The capacity grows fourfold rather than
// twofold: each move to a larger buffer writes the whole body again, while capacity of 4 MiB
// and more costs no memory until it is written. Such reserves are backed by huge pages where
// the system offers them, and smaller ones are filled in at once, since first-touch faults on
// small pages, one at a time, cost more than the copying itself.
// `expected_total`, the whole size a sender announced, lets the buffer grow once to hold all
// of it instead of in steps that each copy what came so far. It comes from outside, so a
// claim beyond 256 MiB only counts up to that.
void reserve_for_append(ByteSet& bytes, std::size_t more, std::uint64_t expected_total = 0);

// A text holding a copy of `size` bytes from `first`; a large one is backed by huge pages like
// a grown body, since its first-touch faults would cost more than the copy.
GbkText copy_to_text(const char* first, std::size_t size);

// Has the system back the pages of a fresh buffer that is about to be written whole in one
// call, instead of a page fault each as they are first written; small buffers are left alone.
// A hint: failure is harmless.
void prefault_for_writing(const void* begin, std::size_t size);

}  // namespace lilan::platform
