#include "ifc/catalogue.hpp"

namespace quilbo {

void addScenes(platform::App& app) { (void)app; }

}  // namespace quilbo
