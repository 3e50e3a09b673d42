#pragma once

#include "platform/display.hpp"

namespace quilbo {

// The board's root group with its three layers, drawn bottom to top.
class LayerGroup : public platform::Group {
 public:
  LayerGroup() {
    underlay = &add<platform::Group>();
    content = &add<platform::Group>();
    overlay = &add<platform::Group>();
    underlay->name = "underlay";
    content->name = "content";
    overlay->name = "overlay";
  }
  platform::Group* underlay = nullptr;
  platform::Group* content = nullptr;
  platform::Group* overlay = nullptr;
};

}  // namespace quilbo
