// shell/template_image_folder.cpp: recolouring the images of a folder with Qt's image
// reader and writer.
#include "shell/template_image_folder.h"

#include "foundation/base/exception.h"
#include "presentation/template_images.h"

#include <QImage>

#include <fstream>

namespace qs {
namespace {

// Written last into the target folder; its one line records the colours the folder was prepared
// for.
constexpr const char* kStampFile = ".colours";

// QColor::name gives "#rrggbb", so white background with black text makes the stamp "#ffffff
// #000000".
std::string StampOf(QColor background, QColor text) {
  return background.name().toStdString() + " " + text.name().toStdString();
}

TRgb RgbOf(QColor colour) {
  return {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
          static_cast<uint8_t>(colour.blue())};
}

// The extension is compared upper-cased, so "a.bmp", "a.Bmp" and "a.BMP" all count; a file without
// an extension gives "" and is copied.
bool IsBitmap(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return extension == ".BMP";
}

void Recolour(const std::filesystem::path& from, const std::filesystem::path& to, QColor background,
              QColor text) {
  QImage image(QString::fromStdString(from.string()));
  if (image.isNull()) {
    throw Exception("Can't read the template image " + from.string());
  }
  // Converting to RGB32 first makes every scan line an array of 32-bit QRgb pixels, whatever depth
  // the file had, which the loop below relies on.
  image = image.convertToFormat(QImage::Format_RGB32);
  const TRgb back = RgbOf(background);
  const TRgb fore = RgbOf(text);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const TRgb pixel =
          RecolourPixel({static_cast<uint8_t>(qRed(line[x])), static_cast<uint8_t>(qGreen(line[x])),
                         static_cast<uint8_t>(qBlue(line[x]))},
                        back, fore);
      line[x] = qRgb(pixel.R, pixel.G, pixel.B);
    }
  }
  // The result is always written as BMP under the source file's name.
  if (!image.save(QString::fromStdString(to.string()), "BMP")) {
    throw Exception("Can't write the template image " + to.string());
  }
}

} // namespace

bool PrepareTemplateImages(const std::filesystem::path& source, const std::filesystem::path& target,
                           QColor background, QColor text) {
  const std::string stamp = StampOf(background, text);
  {
    std::ifstream in(target / kStampFile);
    std::string prepared;
    // A stamp equal to the current colours means nothing is done and nothing is touched.
    if (in && std::getline(in, prepared) && prepared == stamp) {
      return false;
    }
  }
  // Every entry of the target, the old stamp included, is removed before refilling, so a run cut
  // short by an exception leaves no stamp and the next call prepares the folder again.
  std::error_code error;
  std::filesystem::create_directories(target, error);
  for (const auto& entry : std::filesystem::directory_iterator(target, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
  // A missing source folder leaves the target empty but still stamped.
  if (std::filesystem::is_directory(source, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
      if (!entry.is_regular_file()) {
        continue;
      }
      const std::filesystem::path to = target / entry.path().filename();
      if (IsBitmap(entry.path())) {
        Recolour(entry.path(), to, background, text);
      } else if (!std::filesystem::copy_file(entry.path(), to, error)) {
        throw Exception("Can't copy the template image " + entry.path().string());
      }
    }
  }
  // The stamp is written only after every file has been recoloured or copied.
  std::ofstream(target / kStampFile) << stamp << "\n";
  return true;
}

} // namespace qs
