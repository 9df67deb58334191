#include "platform/win32/icons.h"

#include <gtest/gtest.h>

#include <QColor>

#include "support/ico_images.h"

namespace lilan::win32 {
namespace {

HICON icon_from(const ByteSet& image, BOOL icon = 1, std::uint32_t version = 0x30000) {
  return CreateIconFromResource(image.data(), static_cast<std::uint32_t>(image.size()), icon,
                                version);
}

TEST(IconsTest, DibImageKeepsItsColoursAndItsMaskOrAlphaDecidesTransparency) {
  struct Case {
    std::int32_t bit_count;
    QColor colour;
    int shown_alpha;   // a pixel the mask leaves alone
    int masked_alpha;  // the top-left pixel, which the mask takes out
  };
  const Case cases[] = {
      {1, QColor(10, 200, 30), 255, 0},         {4, QColor(10, 200, 30), 255, 0},
      {8, QColor(10, 200, 30), 255, 0},         {24, QColor(10, 200, 30), 255, 0},
      {32, QColor(10, 200, 30, 0), 255, 0},      // no alpha at all: the mask decides
      {32, QColor(10, 200, 30, 128), 128, 128},  // an alpha channel: the mask is ignored
  };
  for (const Case& c : cases) {
    const HICON icon = icon_from(test::dib_icon_image(16, c.colour, c.bit_count));
    ASSERT_NE(icon, 0) << c.bit_count;
    const QImage image = platform::icon_image(icon);
    ASSERT_EQ(image.size(), QSize(16, 16));
    const QColor shown = image.pixelColor(5, 5);
    EXPECT_EQ(shown.alpha(), c.shown_alpha) << c.bit_count << " " << c.colour.alpha();
    EXPECT_EQ(QColor(shown.red(), shown.green(), shown.blue()), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(15, 15).alpha(), c.shown_alpha);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), c.masked_alpha) << c.bit_count;
  }
}

TEST(IconsTest, PngImageDecodes) {
  const HICON icon = icon_from(test::png_image(32, 24, QColor(0, 0, 255)));
  ASSERT_NE(icon, 0);
  const QImage image = platform::icon_image(icon);
  EXPECT_EQ(image.size(), QSize(32, 24));
  EXPECT_EQ(image.pixelColor(31, 23), QColor(0, 0, 255));
}

TEST(IconsTest, BytesThatMakeNoIconGiveZero) {
  const ByteSet dib = test::dib_icon_image(16, Qt::red);
  const ByteSet png = test::png_image(16, 16, Qt::red);
  const ByteSet header_only(dib.begin(), dib.begin() + 40);
  const ByteSet without_its_mask_end(dib.begin(), dib.end() - 1);
  const ByteSet cut_png(png.begin(), png.begin() + 30);
  const ByteSet noise(300, 0xA5);
  for (const ByteSet& bytes : {header_only, without_its_mask_end, cut_png, noise}) {
    EXPECT_EQ(icon_from(bytes), 0) << bytes.size();
  }
  EXPECT_EQ(CreateIconFromResource(nullptr, 40, 1, 0x30000), 0);
  EXPECT_EQ(CreateIconFromResource(png.data(), 0, 1, 0x30000), 0);
  EXPECT_EQ(icon_from(png, 0), 0) << "a cursor";
  EXPECT_EQ(icon_from(png, 1, 0x10000), 0) << "an unknown resource version";
}

TEST(IconsTest, IconsFromImagesAndImageFiles) {
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  const HICON from_image = platform::icon_from_image(red);
  const HICON from_file = platform::icon_from_image_bytes(
      test::ico_file({{.width = 16, .height = 16, .image = test::png_image(16, 16, Qt::green)}}));
  EXPECT_NE(from_image, 0);
  EXPECT_NE(from_file, from_image);
  EXPECT_EQ(platform::icon_image(from_file).pixelColor(1, 1), QColor(Qt::green));
  EXPECT_EQ(platform::icon_from_image(QImage()), 0);
  EXPECT_EQ(platform::icon_from_image_bytes(ByteSet{1, 2, 3}), 0);
  EXPECT_TRUE(platform::icon_image(0).isNull());
  EXPECT_TRUE(platform::icon_image(from_image + 4000).isNull());
}

}  // namespace
}  // namespace lilan::win32
