#include "images/star-sheet.hpp"

namespace quilbo::starSheet {

// Trimmed rectangles of a star turning edge-on and back, each centred in a 94 by 94 frame.
const platform::ImageSheet sheet{
    .file = "",
    .frames =
        {
            {.x = 2,
             .y = 2,
             .width = 58,
             .height = 53,
             .sourceX = 18,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
            {.x = 118,
             .y = 2,
             .width = 54,
             .height = 53,
             .sourceX = 20,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
            {.x = 212,
             .y = 2,
             .width = 36,
             .height = 53,
             .sourceX = 29,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
            {.x = 2,
             .y = 57,
             .width = 10,
             .height = 53,
             .sourceX = 42,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
            {.x = 174,
             .y = 2,
             .width = 36,
             .height = 53,
             .sourceX = 29,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
            {.x = 62,
             .y = 2,
             .width = 54,
             .height = 53,
             .sourceX = 20,
             .sourceY = 18,
             .sourceWidth = 94,
             .sourceHeight = 94},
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
