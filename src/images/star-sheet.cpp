#include "images/star-sheet.hpp"

namespace quilbo::starSheet {

// Trimmed rectangles of a star turning edge-on and back, each centred in a 94 by 94 frame.
// Columns: x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight.
const platform::ImageSheet sheet{
    .file = "",
    .frames =
        {
            {2, 2, 58, 53, 18, 18, 94, 94},    // star-1
            {118, 2, 54, 53, 20, 18, 94, 94},  // star-2
            {212, 2, 36, 53, 29, 18, 94, 94},  // star-3
            {2, 57, 10, 53, 42, 18, 94, 94},   // star-4
            {174, 2, 36, 53, 29, 18, 94, 94},  // star-5
            {62, 2, 54, 53, 20, 18, 94, 94},   // star-6
        },
    .sheetContentWidth = 256,
    .sheetContentHeight = 256,
};

const std::map<std::string, int> frameIndex{
    {"star-1", 1}, {"star-2", 2}, {"star-3", 3}, {"star-4", 4}, {"star-5", 5}, {"star-6", 6},
};

const platform::ImageSheet& getSheet() { return sheet; }

std::optional<int> getFrameIndex(const std::string& name) {
  auto it = frameIndex.find(name);
  if (it == frameIndex.end()) return std::nullopt;
  return it->second;
}

}  // namespace quilbo::starSheet
