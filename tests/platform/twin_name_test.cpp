/*
 * Checks that twinName() puts "@2x" before a file's extension, or at the end without one.
 */
#include <gtest/gtest.h>

#include "platform/device.hpp"

namespace platform {
namespace {

TEST(TwinName, TheSuffixGoesBeforeTheExtensionOfTheFileNotOfItsFolder) {
  struct Case {
    const char* file;
    const char* twin;
  };
  // Splitting at the last dot of the whole path would break the third case.
  const Case cases[] = {
      {"images/star-sheet.png", "images/star-sheet@2x.png"},
      {"images/farm/10.png", "images/farm/10@2x.png"},
      {"images/v1.0/back", "images/v1.0/back@2x"},
      {"back", "back@2x"},
  };
  for (const auto& c : cases) EXPECT_EQ(twinName(c.file), c.twin) << c.file;
}

}  // namespace
}  // namespace platform
