#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"

namespace platform::test {

// A fresh engine on the virtual clock, with the game's assets and a quiet console.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    runner.keepWholeLogs();  // tests read the logs from the start
    app.console().setQuiet(true);
  }
  headless::Runner runner{DeviceProfile{}, headless::Options{QUILBO_ASSET_DIR}};
  App& app = runner.app();
};

}  // namespace platform::test
