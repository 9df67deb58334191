/*
 * Tests the step that looks for a charset declared in a page's meta tag and, when it finds one,
 * decodes the raw page bytes through an Adodb.Stream component into the body text.
 * DeclaredCharsetTest gives each test an initialised RegexMatcher and a StreamCounter, so each
 * test can check how many streams were made. decode turns the bytes into default text first and
 * then hands both to the step. DeclaredCharsetStreamTest swaps in a RecordingStream to check the
 * exact member sequence. The last two tests unregister the regex or the stream component and check
 * that the body survives.
 */
#include "web/declared_charset.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_bridge.h"
#include "platform/com/com_registry.h"
#include "platform/com_init.h"
#include "platform/events.h"
#include "support/bytes.h"
#include "support/gbk.h"
#include "text/value_conversion.h"

namespace lilan {
namespace {

using test::bytes_of;
using test::gbk;

// Counts the streams made while it lives, so a test sees whether the stream was used.
class StreamCounter {
 public:
  // com_register_component hands back the factory it replaces. Registering an empty one saves the
  // real factory, and the wrapper registered next counts each creation and delegates to it.
  StreamCounter() {
    original_ = platform::com_register_component("Adodb.Stream", {});
    platform::com_register_component("Adodb.Stream", [this] {
      ++created;
      return original_();
    });
  }
  // Puts the saved factory back so later tests see the real stream.
  ~StreamCounter() { platform::com_register_component("Adodb.Stream", original_); }
  // Copying is deleted because the registered lambda captures this.
  StreamCounter(const StreamCounter&) = delete;
  StreamCounter& operator=(const StreamCounter&) = delete;

  int created = 0;

 private:
  platform::ComFactory original_;
};

class DeclaredCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override { matcher.init(); }

  // Runs the step over a page the way the request routine hands it over.
  GbkText decode(const ByteSet& page) {
    // The body starts as the page converted the default way. The step overwrites it only when it
    // decodes a declared charset.
    GbkText body = value_to_text(page);
    decode_declared_charset(matcher, page, &body);
    return body;
  }

  RegexMatcher matcher;
  StreamCounter streams;
};

const std::string kUtf8Text = "中文页面";

std::string page(std::string_view head) {
  return "<html><head>" + std::string(head) + "</head><body>" + kUtf8Text + "</body></html>";
}

TEST_F(DeclaredCharsetTest, DecodesUtf8) {
  EXPECT_EQ(decode(bytes_of(page("<meta charset=\"utf-8\">"))),
            gbk(page("<meta charset=\"utf-8\">")));
  EXPECT_EQ(streams.created, 1);
}

// The pattern has exactly one capture group, the charset name, and finds it inside an http-equiv
// content attribute as well as a charset attribute.
TEST_F(DeclaredCharsetTest, PatternCapturesTheCharsetName) {
  ASSERT_TRUE(matcher.execute(GbkText(META_CHARSET_PATTERN),
                              "<html><META http-equiv=\"Content-Type\" "
                              "content=\"text/html; charset=gb2312\">"));
  EXPECT_EQ(matcher.submatch_text(1, 1), "gb2312");
  EXPECT_EQ(matcher.submatch_count(), 1);
}

TEST_F(DeclaredCharsetTest, UpperCaseTagAndNameWithoutQuote) {
  const std::string head = "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; CHARSET=UTF-8\">";
  EXPECT_EQ(decode(bytes_of(page(head))), gbk(page(head)));
}

// 1024 spaces push the tag past the scanned prefix, so nothing is decoded and no stream is made.
TEST_F(DeclaredCharsetTest, TagPastTheScanLimitIsNotSeen) {
  const std::string text = page(std::string(1024, ' ') + "<meta charset=utf-8>");
  EXPECT_EQ(decode(bytes_of(text)), text);
  EXPECT_EQ(streams.created, 0);
}

TEST_F(DeclaredCharsetTest, TagEndingAtTheScanLimitIsSeen) {
  const std::string tag = "<meta charset=utf-8>";
  // 12 is the length of "<html><head>" and the tag is 20 bytes, so 992 spaces make the tag end
  // exactly at byte 1024, and it is still found.
  const std::string head = std::string(1024 - 12 - tag.size(), ' ') + tag;
  ASSERT_EQ(std::string("<html><head>" + head).size(), 1024u);
  EXPECT_EQ(decode(bytes_of(page(head))), gbk(page(head)));
}

// Lower-case gbk and gb2312 are left to the default conversion and make no stream. The capitalised
// names in the next test do make one.
TEST_F(DeclaredCharsetTest, LowerCaseGbkNamesAreLeftAlone) {
  for (const char* name : {"gbk", "gb2312"}) {
    const std::string text = gbk(page(std::string("<meta charset=") + name + ">"));
    EXPECT_EQ(decode(bytes_of(text)), text) << name;
  }
  EXPECT_EQ(streams.created, 0);
}

TEST_F(DeclaredCharsetTest, CapitalisedGbkNamesGoThroughTheStream) {
  // 癨 (B0 5C) and 丂 (81 40) lie outside GB2312, as such pages' characters often do.
  for (const char* name : {"GBK", "GB2312"}) {
    const std::string text = gbk(page(std::string("<meta charset='") + name + "'>") + "癨丂");
    EXPECT_EQ(decode(bytes_of(text)), text) << name;
  }
  // Two pages make one stream each.
  EXPECT_EQ(streams.created, 2);
}

TEST_F(DeclaredCharsetTest, SecondTagOnTheLineNamesTheCharset) {
  const std::string head = "<meta name=\"x\"><meta http-equiv=\"c\" content=\"charset=utf-8\">";
  EXPECT_EQ(decode(bytes_of(page(head))), gbk(page(head)));
  // The capture comes from the second tag, so matching carries on past a first meta tag that has
  // no charset.
  EXPECT_EQ(matcher.submatch_text(1, 1), "utf-8");
}

// The NUL ends the text the pattern searches, so the tag after it goes unseen. The default
// conversion also cuts the body there.
TEST_F(DeclaredCharsetTest, NulByteEndsTheSearchedText) {
  std::string text = "<html>" + std::string(1, '\0') + "<meta charset=utf-8>" + kUtf8Text;
  EXPECT_EQ(decode(bytes_of(text)), "<html>");
  EXPECT_EQ(streams.created, 0);
}

// A reply with no meta tag still runs the event loop exactly once.
TEST_F(DeclaredCharsetTest, ReplyWithoutMetaIsUnchangedAndEventsRun) {
  const std::uint64_t before = platform::process_events_count();
  const std::string json = R"({"access_token":"t","expires_in":30})";
  EXPECT_EQ(decode(bytes_of(json)), json);
  EXPECT_EQ(platform::process_events_count(), before + 1);
}

// A stream is made for the unknown name, yet the body keeps its default text.
TEST_F(DeclaredCharsetTest, UnknownCharsetKeepsTheBody) {
  const std::string text = page("<meta charset=x-no-such-charset>");
  EXPECT_EQ(decode(bytes_of(text)), text);
  EXPECT_EQ(streams.created, 1);
}

// The step undoes every COM initialisation it makes before it returns.
TEST_F(DeclaredCharsetTest, BalancesTheComCount) {
  const std::int32_t before = platform::com_init_count();
  decode(bytes_of(page("<meta charset=utf-8>")));
  EXPECT_EQ(platform::com_init_count(), before);
}

// Passes every member use on to a real stream and writes it down; ReadText can be made to give
// the empty text.
class RecordingStream : public platform::ComComponent {
 public:
  RecordingStream(std::shared_ptr<platform::ComComponent> stream, std::vector<std::string>* log,
                  bool read_nothing)
      : stream_(std::move(stream)), log_(log), read_nothing_(read_nothing) {}

  std::optional<platform::Variant> get_property(std::string_view name,
                                                std::span<const platform::Variant> args) override {
    return stream_->get_property(name, args);
  }
  // Logged as name=value, so the test sees Type, Mode, Position and Charset settings in the order
  // they happen.
  bool set_property(std::string_view name, const platform::Variant& value) override {
    log_->push_back(std::string(name) + "=" + platform::variant_to_text(value));
    return stream_->set_property(name, value);
  }
  std::optional<platform::Variant> call(std::string_view name,
                                        std::span<const platform::Variant> args) override {
    // Each argument is logged as its byte count, or ? when it is not a byte set, so a Write shows
    // how many bytes went in.
    std::string entry(name);
    for (const platform::Variant& arg : args) {
      const ByteSet* bytes = arg.as_bytes();
      entry += '(';
      entry += bytes ? std::to_string(bytes->size()) + " bytes" : std::string("?");
      entry += ')';
    }
    log_->push_back(entry);
    // Gives empty text for ReadText so a test can check that the step takes even that as the body.
    if (read_nothing_ && name == "ReadText") return platform::Variant(std::u16string());
    return stream_->call(name, args);
  }

 private:
  std::shared_ptr<platform::ComComponent> stream_;
  std::vector<std::string>* log_;
  bool read_nothing_;
};

class DeclaredCharsetStreamTest : public DeclaredCharsetTest {
 protected:
  // The saved factory is StreamCounter's counting wrapper. TearDown runs before the member's
  // destructor, so the wrapper is restored first and the real factory last. TearDown restores only
  // when record ran.
  void record(bool read_nothing) {
    original_ = platform::com_register_component("Adodb.Stream", {});
    platform::com_register_component("Adodb.Stream", [this, read_nothing] {
      return std::make_shared<RecordingStream>(original_(), &calls, read_nothing);
    });
  }
  void TearDown() override {
    if (original_) platform::com_register_component("Adodb.Stream", original_);
  }

  std::vector<std::string> calls;

 private:
  platform::ComFactory original_;
};

TEST_F(DeclaredCharsetStreamTest, RunsTheStreamSequenceOverEveryByte) {
  record(false);
  const std::string text = page("<meta charset=\"UTF-8\">") + std::string(1, '\0') + "tail";
  // The stream reads every byte, but the text it gives ends at the NUL.
  EXPECT_EQ(decode(bytes_of(text)), gbk(page("<meta charset=\"UTF-8\">")));
  const std::string written = "Write(" + std::to_string(text.size()) + " bytes)";
  // Binary type, read-write mode, a write of every byte including those after the NUL, a rewind, a
  // switch to text with the declared charset, a read, and a close.
  EXPECT_EQ(calls, (std::vector<std::string>{"Type=1", "Mode=3", "Open", written, "Position=0",
                                             "Type=2", "Charset=UTF-8", "ReadText", "Close"}));
}

TEST_F(DeclaredCharsetStreamTest, EmptyReadTextEmptiesTheBody) {
  record(true);
  EXPECT_EQ(decode(bytes_of(page("<meta charset=utf-8>"))), "");
}

// Without the regex component the step changes nothing and does not even run the event loop. The
// factory is put back at the end.
TEST(DeclaredCharsetWithoutRegExp, LeavesTheBodyAndRunsNoEvents) {
  const platform::ComFactory regexp = platform::com_register_component("VBScript.RegExp", {});
  RegexMatcher matcher;
  matcher.init();
  const std::uint64_t before = platform::process_events_count();
  const std::string text = page("<meta charset=utf-8>");
  GbkText body = text;
  decode_declared_charset(matcher, bytes_of(text), &body);
  EXPECT_EQ(body, text);
  EXPECT_EQ(platform::process_events_count(), before);
  platform::com_register_component("VBScript.RegExp", regexp);
}

// Without the stream component a declared charset leaves the default body as it was.
TEST(DeclaredCharsetWithoutStream, LeavesTheBody) {
  const platform::ComFactory stream = platform::com_register_component("Adodb.Stream", {});
  RegexMatcher matcher;
  matcher.init();
  const std::string text = page("<meta charset=utf-8>");
  GbkText body = text;
  decode_declared_charset(matcher, bytes_of(text), &body);
  EXPECT_EQ(body, text);
  platform::com_register_component("Adodb.Stream", stream);
}

}  // namespace
}  // namespace lilan
