/*
 * Re-decodes a fetched page when a meta tag in its first CHARSET_SCAN_LIMIT characters names a
 * charset. The regex captures the name, and unless it is gbk or gb2312 the raw response bytes go
 * into an ADODB stream in binary mode. The stream is rewound, switched to text mode with that
 * charset and read back as the new body text. COM is initialised before the search and released
 * after it on every path.
 */
#include "web/declared_charset.h"

#include "platform/com/com_bridge.h"
#include "platform/com_init.h"
#include "platform/events.h"
#include "text/text_ops.h"

namespace lilan {

namespace {

constexpr std::int32_t AD_TYPE_BINARY = 1;
constexpr std::int32_t AD_TYPE_TEXT = 2;
constexpr std::int32_t AD_MODE_READ_WRITE = 3;

// text_compare is an exact comparison, so a declared "GBK" in capitals is still sent through the
// stream.
bool is_undecoded_charset(std::string_view charset) {
  return text_compare(charset, "gbk") == 0 || text_compare(charset, "gb2312") == 0;
}

// Writes the decoded text into body_text; a charset the stream cannot read leaves the body
// as it came rather than emptying it.
void decode_through_stream(platform::ComObject& stream, const ByteSet& response_bytes,
                           const GbkText& charset, GbkText* body_text) {
  platform::Variant bytes;
  platform::variant_assign(bytes, response_bytes);
  platform::com_set_property(stream, "Type", AD_TYPE_BINARY);
  platform::com_set_property(stream, "Mode", AD_MODE_READ_WRITE);
  platform::com_call(stream, "Open");
  platform::com_call(stream, "Write", bytes);
  // An ADODB stream's Type can only change at position 0, and after Write the position is at the
  // end, so the rewind must come before the switch to text.
  platform::com_set_property(stream, "Position", std::int32_t{0});
  platform::com_set_property(stream, "Type", AD_TYPE_TEXT);
  platform::com_set_property(stream, "Charset", charset);
  platform::Variant decoded = platform::com_call_variant(stream, "ReadText");
  if (!decoded.is_empty()) {
    *body_text = platform::variant_to_text(decoded);
  }
  platform::variant_clear(decoded);
  platform::com_call(stream, "Close");
  platform::variant_clear(bytes);
}

}  // namespace

void decode_declared_charset(RegexMatcher& matcher, const ByteSet& response_bytes,
                             GbkText* body_text) {
  win32::CoInitialize(nullptr);
  // Only the leading CHARSET_SCAN_LIMIT characters are searched; a meta tag starting past
  // character 1024 is not seen and the body stays as given.
  if (matcher.execute(GbkText(META_CHARSET_PATTERN), text_left(*body_text, CHARSET_SCAN_LIMIT))) {
    const GbkText charset = matcher.submatch_text(1, 1);
    if (text_length(charset) > 0 && !is_undecoded_charset(charset)) {
      platform::ComObject stream;
      // When the stream object cannot be created, body_text keeps the text it came with.
      if (platform::com_object_create(stream, "Adodb.Stream")) {
        decode_through_stream(stream, response_bytes, charset, body_text);
        platform::com_object_clear(stream);
      }
    }
    // Events are let through only when a meta tag matched.
    platform::process_events();
  }
  win32::CoUninitialize();
}

}  // namespace lilan
