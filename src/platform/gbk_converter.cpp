#include "platform/gbk_converter.h"

#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "platform/c_handle.h"

namespace lilan::platform {
namespace {

// Windows' GBK table: 0x80 is the euro sign there, unlike plain GBK.
constexpr const char* kGbkConverterName = "windows-936-2000";

using ConverterPtr = CHandle<&ucnv_close>;

// Windows writes its default character "?" for anything the code page lacks; ICU's own
// substitution would skip default-ignorable characters instead.
void write_question_mark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                         UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

ConverterPtr open_gbk_converter() {
  UErrorCode error = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(kGbkConverterName, &error));
  if (U_FAILURE(error)) return nullptr;
  ucnv_setFromUCallBack(converter.get(), write_question_mark, nullptr, nullptr, nullptr, &error);
  return converter;
}

}  // namespace

// One converter per thread: opening one per call costs more than most conversions.
UConverter* gbk_converter() {
  thread_local ConverterPtr converter = open_gbk_converter();
  if (converter) ucnv_reset(converter.get());
  return converter.get();
}

}  // namespace lilan::platform
