#include "codecs/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "codecs/scaler_kernels.h"

namespace jotfeed {

namespace {

// The box reduction keeps at least this many reduced pixels per result pixel, so the filter
// that follows still sees enough of the picture to smooth the blocks' edges away.
constexpr double kReducingGap = 3.0;

constexpr double kLanczosLobes = 3.0;

// The whole factor by which `from` pixels may be averaged into blocks before filtering to `to`.
int boxFactor(int from, int to) {
  const int factor = static_cast<int>(from / (to * kReducingGap));
  return factor < 1 ? 1 : factor;
}

// sinc(x) * sinc(x / 3) with one sine: sin(3t) = sin(t) * (3 - 4 sin(t)^2).
double lanczos(double x) {
  if (x <= -kLanczosLobes || x >= kLanczosLobes) {
    return 0.0;
  }
  if (x == 0.0) {
    return 1.0;
  }
  const double pix = x * 3.14159265358979323846;
  const double third = std::sin(pix / kLanczosLobes);
  return third * (3.0 - 4.0 * third * third) * third * kLanczosLobes / (pix * pix);
}

}  // namespace

// `extent` is how many source pixels the side covers: the pixel count, or less when the last
// box of a reduction was partial. When shrinking, the filter widens with the factor, so that
// every source pixel contributes to some result: three rows scaled to one all count.
FilterTaps makeTaps(double extent, int sourceSize, int resultSize) {
  const double scale = extent / resultSize;
  const double filterScale = std::max(scale, 1.0);
  const double support = kLanczosLobes * filterScale;
  FilterTaps taps;
  taps.first.resize(resultSize);
  taps.count.resize(resultSize);
  taps.start.resize(resultSize);
  int longest = 1;
  for (int i = 0; i < resultSize; ++i) {
    const double centre = (i + 0.5) * scale;
    const int first = std::max(static_cast<int>(std::floor(centre - support + 0.5)), 0);
    const int last = std::min(static_cast<int>(std::floor(centre + support + 0.5)), sourceSize);
    taps.first[i] = first;
    taps.count[i] = std::max(last - first, 1);
    longest = std::max(longest, taps.count[i]);
  }
  taps.stride = (longest + 1) / 2 * 2;
  taps.weights.assign(static_cast<std::size_t>(resultSize) * taps.stride, 0);
  const int windowEnd = std::max(sourceSize, taps.stride);
  std::vector<double> raw(longest);
  for (int i = 0; i < resultSize; ++i) {
    const double centre = (i + 0.5) * scale;
    const int first = taps.first[i];
    const int count = taps.count[i];
    double total = 0.0;
    for (int j = 0; j < count; ++j) {
      raw[j] = lanczos((first + j + 0.5 - centre) / filterScale);
      total += raw[j];
    }
    const int start = std::min(first, windowEnd - taps.stride);
    std::int16_t* weights =
        &taps.weights[static_cast<std::size_t>(i) * taps.stride + (first - start)];
    // The weights add up to exactly one, so a solid colour stays exactly that colour.
    std::int32_t sum = 0;
    int largest = 0;
    for (int j = 0; j < count; ++j) {
      weights[j] = static_cast<std::int16_t>(std::lround(raw[j] / total * (1 << kWeightBits)));
      sum += weights[j];
      largest = weights[j] > weights[largest] ? j : largest;
    }
    weights[largest] = static_cast<std::int16_t>(weights[largest] + (1 << kWeightBits) - sum);
    taps.start[i] = start;
  }
  taps.pairs.reserve(taps.weights.size() * 2);
  for (std::size_t j = 0; j < taps.weights.size(); j += 2) {
    taps.pairs.insert(taps.pairs.end(), 4, pairWeights(taps.weights[j], taps.weights[j + 1]));
  }
  return taps;
}

namespace {

// The bytes a row filter reads from its input row: the row, zeros up to the stride, and eight
// bytes more for the last two pixels' wide load.
std::size_t paddedRowBytes(int sourceWidth, const FilterTaps& taps) {
  return static_cast<std::size_t>(std::max(sourceWidth, taps.stride)) * 3 + 8;
}

// One row filtered along x: `in` holds the source row, `out` the result row. `padded` is room
// for the row with the zeros after it that the fixed-length windows may read.
void filterOneRow(const std::uint8_t* in, int sourceWidth, const FilterTaps& taps,
                  std::vector<std::uint8_t>& padded, std::uint8_t* out) {
  padded.resize(paddedRowBytes(sourceWidth, taps), 0);
  std::copy_n(in, static_cast<std::size_t>(sourceWidth) * 3, padded.begin());
  kScalerKernel.filterRowPixels(padded.data(), taps, out);
}

// Result row `y` of a filter along y; row 0 of `source` stands for source row `firstRow`.
// `rows` and `pairs` are room for the rows read and their weights two by two.
void filterOneColumnRow(const RgbPicture& source, const FilterTaps& taps, int firstRow, int y,
                        std::vector<const std::uint8_t*>& rows, std::vector<std::uint32_t>& pairs,
                        std::uint8_t* out) {
  const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 3;
  const int count = taps.count[y];
  rows.resize(static_cast<std::size_t>(count + 1));
  pairs.resize(static_cast<std::size_t>(count + 1) / 2);
  for (int j = 0; j < count; ++j) {
    rows[j] = &source.pixels[static_cast<std::size_t>(taps.first[y] - firstRow + j) * rowBytes];
  }
  // An odd row out is paired with itself at weight zero.
  rows[count] = rows[count - 1];
  for (int j = 0; j < count; j += 2) {
    pairs[j / 2] = pairWeights(taps.weight(y, j), j + 1 < count ? taps.weight(y, j + 1) : 0);
  }
  kScalerKernel.filterColumnBytes(rows.data(), pairs.data(), (count + 1) / 2, rowBytes, out);
}

RgbPicture makeResult(int width, int height) {
  RgbPicture result{width, height, {}};
  result.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  return result;
}

// Filters rows firstRow..firstRow+rows-1 of `source` along x.
RgbPicture filterRows(const RgbPicture& source, const FilterTaps& taps, int firstRow, int rows) {
  RgbPicture result = makeResult(taps.size(), rows);
  std::vector<std::uint8_t> padded;
  for (int y = 0; y < rows; ++y) {
    filterOneRow(&source.pixels[static_cast<std::size_t>(firstRow + y) * source.width * 3],
                 source.width, taps, padded,
                 &result.pixels[static_cast<std::size_t>(y) * result.width * 3]);
  }
  return result;
}

// Filters `source` along y; row 0 of `source` stands for source row `firstRow`.
RgbPicture filterColumns(const RgbPicture& source, const FilterTaps& taps, int firstRow) {
  RgbPicture result = makeResult(source.width, taps.size());
  std::vector<const std::uint8_t*> rows;
  std::vector<std::uint32_t> pairs;
  for (int y = 0; y < result.height; ++y) {
    filterOneColumnRow(source, taps, firstRow, y, rows, pairs,
                       &result.pixels[static_cast<std::size_t>(y) * source.width * 3]);
  }
  return result;
}

// Along y, then each result row at once along x, so no whole picture lies in between.
RgbPicture filterColumnsThenRows(const RgbPicture& source, const FilterTaps& columnTaps,
                                 const FilterTaps& rowTaps) {
  RgbPicture result = makeResult(rowTaps.size(), columnTaps.size());
  std::vector<const std::uint8_t*> rows;
  std::vector<std::uint32_t> pairs;
  // The row with the zeros after it that the row filter's fixed-length windows may read.
  std::vector<std::uint8_t> row(paddedRowBytes(source.width, rowTaps));
  for (int y = 0; y < result.height; ++y) {
    filterOneColumnRow(source, columnTaps, 0, y, rows, pairs, row.data());
    kScalerKernel.filterRowPixels(row.data(), rowTaps,
                                  &result.pixels[static_cast<std::size_t>(y) * result.width * 3]);
  }
  return result;
}

// Lanczos from a picture that covers extentX x extentY source pixels. When the picture loses
// rows, the columns go first: the row filter, the costlier of the two, then runs on fewer rows.
RgbPicture filterPicture(const RgbPicture& source, double extentX, double extentY, int width,
                         int height) {
  const bool filtersRows = source.width != width || extentX != width;
  const bool filtersColumns = source.height != height || extentY != height;
  if (filtersRows && filtersColumns && height < source.height) {
    return filterColumnsThenRows(source, makeTaps(extentY, source.height, height),
                                 makeTaps(extentX, source.width, width));
  }
  if (filtersRows && filtersColumns) {
    // Only the rows that the column filter reads need filtering along x.
    const FilterTaps columnTaps = makeTaps(extentY, source.height, height);
    const int firstRow = columnTaps.first.front();
    const int rows = columnTaps.first.back() + columnTaps.count.back() - firstRow;
    const RgbPicture narrower =
        filterRows(source, makeTaps(extentX, source.width, width), firstRow, rows);
    return filterColumns(narrower, columnTaps, firstRow);
  }
  if (filtersRows) {
    return filterRows(source, makeTaps(extentX, source.width, width), 0, source.height);
  }
  if (filtersColumns) {
    return filterColumns(source, makeTaps(extentY, source.height, height), 0);
  }
  return source;
}

}  // namespace

RowScaler::RowScaler(int width, int height, int targetWidth, int targetHeight)
    : width_(width),
      height_(height),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      factorX_(boxFactor(width, targetWidth)),
      factorY_(boxFactor(height, targetHeight)) {
  reduced_.width = (width + factorX_ - 1) / factorX_;
  reduced_.height = (height + factorY_ - 1) / factorY_;
  reduced_.pixels.assign(static_cast<std::size_t>(reduced_.width) * reduced_.height * 3, 0);
  if (factorX_ > 1 || factorY_ > 1) {
    sums_.assign(static_cast<std::size_t>(reduced_.width) * 3, 0);
  }
}

void RowScaler::addRow(const std::uint8_t* rgb) {
  if (rowsSeen_ >= height_) {
    return;
  }
  const int y = rowsSeen_++;
  const std::size_t reducedRowBytes = static_cast<std::size_t>(reduced_.width) * 3;
  std::uint8_t* out = &reduced_.pixels[static_cast<std::size_t>(y / factorY_) * reducedRowBytes];
  if (sums_.empty()) {
    std::copy_n(rgb, reducedRowBytes, out);
    return;
  }
  for (int bx = 0; bx < reduced_.width; ++bx) {
    const int end = std::min((bx + 1) * factorX_, width_);
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    for (int x = bx * factorX_; x < end; ++x) {
      red += rgb[x * 3];
      green += rgb[x * 3 + 1];
      blue += rgb[x * 3 + 2];
    }
    sums_[bx * 3] += red;
    sums_[bx * 3 + 1] += green;
    sums_[bx * 3 + 2] += blue;
  }
  const bool blockDone = (y + 1) % factorY_ == 0 || y + 1 == height_;
  if (!blockDone) {
    return;
  }
  const std::uint64_t blockRows = static_cast<std::uint64_t>(y % factorY_ + 1);
  for (int bx = 0; bx < reduced_.width; ++bx) {
    const std::uint64_t blockWidth =
        static_cast<std::uint64_t>(std::min((bx + 1) * factorX_, width_) - bx * factorX_);
    const std::uint64_t area = blockWidth * blockRows;
    for (int c = 0; c < 3; ++c) {
      out[bx * 3 + c] = static_cast<std::uint8_t>((sums_[bx * 3 + c] + area / 2) / area);
    }
  }
  std::fill(sums_.begin(), sums_.end(), 0);
}

RgbPicture RowScaler::finish() {
  const double extentX = static_cast<double>(width_) / factorX_;
  const double extentY = static_cast<double>(height_) / factorY_;
  return filterPicture(reduced_, extentX, extentY, targetWidth_, targetHeight_);
}

std::uint64_t scalingBytes(int width, int height, int targetWidth, int targetHeight) {
  const std::uint64_t reducedWidth =
      (width + boxFactor(width, targetWidth) - 1) / boxFactor(width, targetWidth);
  const std::uint64_t reducedHeight =
      (height + boxFactor(height, targetHeight) - 1) / boxFactor(height, targetHeight);
  const std::uint64_t resultWidth = targetWidth;
  const std::uint64_t resultHeight = targetHeight;
  // The reduced picture with its row of sums, the larger of the filter's passes, the result.
  const std::uint64_t reduced = reducedWidth * reducedHeight * 3 + reducedWidth * 3 * 8;
  const std::uint64_t between =
      std::max(resultWidth * reducedHeight, reducedWidth * resultHeight) * 3;
  const std::uint64_t result = resultWidth * resultHeight * 3;
  // Taps: a window reaches three source pixels either side, times the shrinking factor.
  const double shrinking = std::max({static_cast<double>(reducedWidth) / targetWidth,
                                     static_cast<double>(reducedHeight) / targetHeight, 1.0});
  const std::uint64_t stride = static_cast<std::uint64_t>(2 * kLanczosLobes * shrinking) + 4;
  const std::uint64_t taps = (resultWidth + resultHeight) * (12 + stride * 18);
  return reduced + between + result + taps + reducedWidth * 3 + 64;
}

RgbPicture scalePicture(const RgbPicture& source, int width, int height) {
  if (boxFactor(source.width, width) == 1 && boxFactor(source.height, height) == 1) {
    return filterPicture(source, source.width, source.height, width, height);
  }
  RowScaler scaler(source.width, source.height, width, height);
  const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 3;
  for (int y = 0; y < source.height; ++y) {
    scaler.addRow(&source.pixels[y * rowBytes]);
  }
  return scaler.finish();
}

}  // namespace jotfeed
