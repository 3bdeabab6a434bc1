// Tests of preparing the template images: bitmaps recoloured into the window's colours,
// other files copied, stale files gone, and nothing redone for the same colours.
#include "shell/template_image_folder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>

namespace qs {
namespace {

// The bitmap has one white and one black pixel. After preparing, white becomes the background
// colour and black the text colour, logo.png is copied unchanged, and stale.gif is removed.
TEST(TemplateImageFolderTest, RecoloursBitmapsCopiesTheRestOnceForTheSameColours) {
  test::TempDir folder;
  const auto source = folder.Path() / "Templates" / "Images";
  const auto target = folder.Path() / "tmp" / "Images";
  std::filesystem::create_directories(source);
  QImage bitmap(2, 1, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 255, 255));
  bitmap.setPixel(1, 0, qRgb(0, 0, 0));
  ASSERT_TRUE(bitmap.save(QString::fromStdString((source / "quote.BMP").string()), "BMP"));
  folder.Write("Templates/Images/logo.png", "not recoloured");
  // stale.gif exists only in the target folder, so its absence below shows that files with no
  // source counterpart are removed.
  folder.Write("tmp/Images/stale.gif", "left from an older program");

  const QColor background(0x20, 0x22, 0x28);
  const QColor text(0xE8, 0xE8, 0xE8);
  EXPECT_TRUE(PrepareTemplateImages(source, target, background, text));
  const QImage recoloured(QString::fromStdString((target / "quote.BMP").string()));
  ASSERT_FALSE(recoloured.isNull());
  EXPECT_EQ(QColor(recoloured.pixel(0, 0)), background);
  EXPECT_EQ(QColor(recoloured.pixel(1, 0)), text);
  EXPECT_EQ(test::TempDir::Read(target / "logo.png"), "not recoloured");
  EXPECT_FALSE(std::filesystem::exists(target / "stale.gif"));

  // A second call with the same colours returns false because nothing is redone. New colours
  // return true and rewrite the bitmap, whose white pixel now takes the new background, Qt::white.
  EXPECT_FALSE(PrepareTemplateImages(source, target, background, text));
  EXPECT_TRUE(PrepareTemplateImages(source, target, Qt::white, Qt::black)) << "a new theme";
  EXPECT_EQ(QColor(QImage(QString::fromStdString((target / "quote.BMP").string())).pixel(0, 0)),
            QColor(Qt::white));
}

} // namespace
} // namespace qs
