#include "platform/com/adodb_stream.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/c_handle.h"
#include "platform/com/variant.h"
#include "platform/types.h"

namespace lilan::platform {

namespace {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kReadAll = -1;

// The component reads GB2312, under any of its names, as code page 936: pages that declare it
// use GBK's further characters freely, which ICU's strict GB2312 would turn into other text.
std::string converter_name(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  const char* converter = ucnv_getAlias(name.c_str(), 0, &status);
  const char* gb2312 = ucnv_getAlias("GB2312", 0, &status);
  const bool is_gb2312 = U_SUCCESS(status) && converter != nullptr && gb2312 != nullptr &&
                         std::string_view(converter) == gb2312;
  return is_gb2312 ? "GBK" : name;
}

// The bytes decoded from the named charset; nullopt when ICU knows no such charset.
std::optional<std::u16string> decode(const std::u16string& charset, const std::uint8_t* bytes,
                                     std::size_t size) {
  // Only the characters of charset names: ICU reads more into others (options after a comma,
  // packages before a slash).
  std::string name;
  for (char16_t unit : charset) {
    const bool allowed = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                         (unit >= u'0' && unit <= u'9') ||
                         std::u16string_view(u"-_.:+").find(unit) != std::u16string_view::npos;
    if (!allowed) return std::nullopt;
    name.push_back(static_cast<char>(unit));
  }
  UErrorCode status = U_ZERO_ERROR;
  CHandle<&ucnv_close> converter(ucnv_open(converter_name(name).c_str(), &status));
  if (U_FAILURE(status) || name.empty()) return std::nullopt;
  const auto* source = reinterpret_cast<const char*>(bytes);
  const auto length = static_cast<std::int32_t>(size);
  status = U_ZERO_ERROR;
  const std::int32_t units = ucnv_toUChars(converter.get(), nullptr, 0, source, length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter.get(), text.data(), units + 1, source, length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return text;
}

class AdodbStream : public ComComponent {
 public:
  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    if (!args.empty()) return std::nullopt;
    if (member_name_is(name, "Type")) return Variant(type_);
    if (member_name_is(name, "Mode")) return Variant(mode_);
    if (member_name_is(name, "Charset")) return Variant(charset_);
    if (member_name_is(name, "Position") && open_) {
      return Variant(static_cast<std::int32_t>(position_));
    }
    return std::nullopt;
  }

  bool set_property(std::string_view name, const Variant& value) override {
    if (member_name_is(name, "Charset")) {
      auto charset = variant_change_to_string(value);
      if (!charset) return false;
      charset_ = std::move(*charset);
      return true;
    }
    const auto number = variant_change_to_int32(value);
    if (!number) return false;
    if (member_name_is(name, "Type")) {
      // The stream changes how it reads only at its start, as the component requires.
      if ((*number != kTypeBinary && *number != kTypeText) || position_ != 0) return false;
      type_ = *number;
      return true;
    }
    if (member_name_is(name, "Mode")) {
      if (open_) return false;
      mode_ = *number;
      return true;
    }
    if (member_name_is(name, "Position")) {
      if (!open_ || *number < 0 || static_cast<std::size_t>(*number) > bytes_.size()) return false;
      position_ = static_cast<std::size_t>(*number);
      return true;
    }
    return false;
  }

  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override {
    if (member_name_is(name, "Open") && args.empty() && !open_) {
      open_ = true;
      return Variant();
    }
    if (member_name_is(name, "Close") && args.empty() && open_) {
      open_ = false;
      bytes_.clear();
      position_ = 0;
      return Variant();
    }
    if (member_name_is(name, "Write") && args.size() == 1) return write(args[0]);
    if (member_name_is(name, "ReadText") && args.size() <= 1) {
      if (!args.empty() && variant_change_to_int32(args[0]) != kReadAll) return std::nullopt;
      return read_text();
    }
    return std::nullopt;
  }

 private:
  // Writes at the position, over what lies there, and moves past what it wrote.
  std::optional<Variant> write(const Variant& value) {
    const ByteSet* data = value.as_bytes();
    if (!open_ || type_ != kTypeBinary || data == nullptr) return std::nullopt;
    const std::size_t end = position_ + data->size();
    if (end > bytes_.size()) bytes_.resize(end);
    std::copy(data->begin(), data->end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    return Variant();
  }

  std::optional<Variant> read_text() {
    if (!open_ || type_ != kTypeText) return std::nullopt;
    auto text = decode(charset_, bytes_.data() + position_, bytes_.size() - position_);
    if (!text) return std::nullopt;
    // A byte-order mark at the start of the stream marks the encoding; it is no character.
    if (position_ == 0 && !text->empty() && text->front() == u'\uFEFF') text->erase(0, 1);
    position_ = bytes_.size();
    return Variant(std::move(*text));
  }

  bool open_ = false;
  std::int32_t type_ = kTypeText;
  std::int32_t mode_ = 0;
  std::u16string charset_ = u"Unicode";
  ByteSet bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<ComComponent> make_adodb_stream() { return std::make_shared<AdodbStream>(); }

}  // namespace lilan::platform
