#include "platform/win32/encoding_convert.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

#include "platform/c_handle.h"

namespace lilan::platform {
namespace {

using IconvPtr = CHandle<&iconv_close>;

std::optional<const char*> iconv_name(std::string_view encoding) {
  if (encoding == "GBK") return "GBK";
  if (encoding == "UTF-8") return "UTF-8";
  return std::nullopt;
}

std::optional<ByteSet> convert(const ByteSet& bytes, const char* from, const char* to) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const IconvPtr closer(cd);
  // Three bytes out for each byte in covers GBK to UTF-8; the loop grows it for anything else.
  ByteSet output(bytes.size() * 3 + 4);
  // iconv only reads the input, though its signature takes it as writable.
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
  std::size_t in_left = bytes.size();
  std::size_t done = 0;
  for (;;) {
    char* out = reinterpret_cast<char*>(output.data()) + done;
    std::size_t out_left = output.size() - done;
    const std::size_t result = iconv(cd, &in, &in_left, &out, &out_left);
    done = output.size() - out_left;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return std::nullopt;
    output.resize(output.size() * 2);
  }
  output.resize(done);
  return output;
}

}  // namespace

ByteSet encoding_convert(const ByteSet& bytes, std::string_view from, std::string_view to,
                         bool* succeeded) {
  const auto source = iconv_name(from);
  const auto target = iconv_name(to);
  std::optional<ByteSet> converted;
  if (source && target) converted = convert(bytes, *source, *target);
  if (succeeded != nullptr) *succeeded = converted.has_value();
  return converted.value_or(ByteSet{});
}

}  // namespace lilan::platform
