// The program's one GBK table: ICU's "windows-936-2000", Windows' code page 936. Every GBK step
// converts through it, so no two steps disagree on a character.
#pragma once

#include <unicode/ucnv.h>

namespace lilan::platform {

// This thread's converter, reset for a new text; nullptr when ICU lacks the table. A character
// the code page lacks is written as "?", as Windows writes its default character.
UConverter* gbk_converter();

}  // namespace lilan::platform
