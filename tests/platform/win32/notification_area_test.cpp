#include "platform/win32/notification_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/desktop_tray.h"
#include "platform/win32/window_registry.h"
#include "support/gbk.h"
#include "support/qt_application.h"

namespace lilan::win32 {
namespace {

// A record laid out by hand at the shell's offsets.
struct Record {
  NOTIFYICONDATAA bytes{};

  Record(HWND window, std::uint32_t id, std::uint32_t flags) {
    number(0, 488);
    number(4, static_cast<std::uint32_t>(window));
    number(8, id);
    number(12, flags);
  }
  Record& number(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  Record& text(std::size_t offset, const std::string& value) {
    std::memcpy(bytes.data() + offset, value.data(), value.size());
    return *this;
  }
  BOOL send(std::uint32_t message) { return Shell_NotifyIconA(message, &bytes); }
};

class NotificationAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { window = platform::create_window("LilanNotifyOwner", {}); }
  void TearDown() override {
    Record(window, 7, 0).send(NIM_DELETE);
    platform::destroy_window(window);
  }
  HWND window = 0;
};

TEST_F(NotificationAreaTest, ResultsFollowWhetherTheIconIsThere) {
  EXPECT_EQ(Record(window, 7, 0).send(NIM_MODIFY), 0) << "not there yet";
  EXPECT_EQ(Record(window, 7, 0).send(NIM_DELETE), 0);
  EXPECT_EQ(Record(window, 7, 0).send(NIM_ADD), 1);
  EXPECT_EQ(Record(window, 7, 0).send(NIM_ADD), 0) << "there already";
  EXPECT_EQ(Record(window, 8, 0).send(NIM_MODIFY), 0) << "another id";
  EXPECT_EQ(Record(window, 7, 0).send(NIM_MODIFY), 1);
  EXPECT_EQ(Record(window, 7, 0).send(3), 0) << "an unknown message";
  EXPECT_EQ(Shell_NotifyIconA(NIM_ADD, nullptr), 0);
  EXPECT_EQ(Record(window, 7, 0).send(NIM_DELETE), 1);
  EXPECT_EQ(Record(window, 7, 0).send(NIM_DELETE), 0);
  EXPECT_FALSE(platform::notification_icon(window, 7).has_value());
}

TEST_F(NotificationAreaTest, TakesOnlyTheFieldsTheFlagsName) {
  Record(window, 7, NIF_MESSAGE | NIF_ICON | NIF_TIP)
      .number(16, 0x2DA5)
      .number(20, 0x00600010)
      .text(24, "tip")
      .send(NIM_ADD);
  Record(window, 7, NIF_TIP).number(16, 99).number(20, 5).text(24, "new tip").send(NIM_MODIFY);

  const auto icon = platform::notification_icon(window, 7);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->callback_message, 0x2DA5u);
  EXPECT_EQ(icon->icon, 0x00600010);
  EXPECT_EQ(icon->tip, "new tip");
  EXPECT_TRUE(icon->balloons.empty());
}

TEST_F(NotificationAreaTest, ABalloonShowsWheneverItsTextIsNotEmpty) {
  Record(window, 7, NIF_INFO).text(420, "title").send(NIM_ADD);
  EXPECT_TRUE(platform::notification_icon(window, 7)->balloons.empty()) << "no text";

  Record(window, 7, NIF_INFO).text(160, "body").number(416, 10000).number(484, 2).send(NIM_MODIFY);
  Record(window, 7, NIF_INFO).text(160, "again").send(NIM_MODIFY);
  Record(window, 7, NIF_TIP).text(160, "not sent").send(NIM_MODIFY);

  const auto balloons = platform::notification_icon(window, 7)->balloons;
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[0].title, "") << "an empty title is allowed";
  EXPECT_EQ(balloons[0].text, "body");
  EXPECT_EQ(balloons[0].timeout_ms, 10000u);
  EXPECT_EQ(balloons[0].flags, 2u);
  EXPECT_EQ(balloons[1].text, "again");
}

TEST_F(NotificationAreaTest, TextsStopAtTheirFieldsEvenWithoutANul) {
  Record record(window, 7, NIF_TIP | NIF_INFO);
  record.text(24, std::string(128, 'a')).text(160, std::string(256, 'b'));
  record.text(420, std::string(64, 'c'));
  record.send(NIM_ADD);
  const auto icon = platform::notification_icon(window, 7);
  EXPECT_EQ(icon->tip, std::string(128, 'a'));
  EXPECT_EQ(icon->balloons.at(0).text, std::string(256, 'b'));
  EXPECT_EQ(icon->balloons.at(0).title, std::string(64, 'c'));
}

TEST_F(NotificationAreaTest, AnIconOutlivesItsWindowUntilDeleted) {
  Record(window, 7, 0).send(NIM_ADD);
  platform::destroy_window(window);
  EXPECT_TRUE(platform::notification_icon(window, 7).has_value());
  EXPECT_EQ(Record(window, 7, 0).send(NIM_DELETE), 1);
  EXPECT_FALSE(platform::notification_icon(window, 7).has_value());
}

TEST_F(NotificationAreaTest, WithoutATrayTheModelAloneAnswers) {
  test::qt_application();  // offscreen: the desktop has no tray
  EXPECT_EQ(Record(window, 7, NIF_TIP).text(24, "tip").send(NIM_ADD), 1);
  EXPECT_EQ(platform::desktop_tray_icon(window, 7), nullptr);
  EXPECT_EQ(platform::notification_icon(window, 7)->tip, "tip");
}

TEST(DesktopTextTest, ConvertsGbkAndDropsALoneLeadByteAtTheEnd) {
  const std::string zhong = test::gbk("中");
  EXPECT_EQ(platform::desktop_text(test::gbk("欢迎 ok")), QString::fromUtf8("欢迎 ok"));
  EXPECT_EQ(platform::desktop_text(zhong + zhong.substr(0, 1)), QString::fromUtf8("中"));
  EXPECT_EQ(platform::desktop_text(std::string{'a', zhong[0]}), QString("a"));
  EXPECT_EQ(platform::desktop_text(""), QString());
}

}  // namespace
}  // namespace lilan::win32
