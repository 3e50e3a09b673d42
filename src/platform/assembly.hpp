#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/app.hpp"
#include "platform/backend.hpp"
#include "platform/loop.hpp"

namespace platform {

// What a backend hands over to start an application; the rest is the same for every backend.
struct Start {
  DeviceProfile profile{};
  // Runs at time 0, before the host is made: a host's real time starts when it is made, so the
  // time start-up takes is not caught up as frames.
  std::function<void(App&)> startup{};
  LoopOptions loop{};
};

// An application on its backend, with the host and the loop that drive it. They go in that
// order reversed: the loop, then the host, then the application.
template <class H>
struct Assembly {
  std::unique_ptr<App> app;
  std::unique_ptr<H> host;
  std::unique_ptr<Loop> loop;
};

// Makes the application on `backend` (which measures its texts), runs start-up, then makes the
// host with `makeHost()` and the loop over it. The backend must outlive what this returns.
template <class MakeHost>
auto assemble(Backend& backend, Start start, MakeHost makeHost)
    -> Assembly<typename decltype(makeHost())::element_type> {
  Assembly<typename decltype(makeHost())::element_type> a;
  a.app = std::make_unique<App>(backend, std::move(start.profile));
  if (start.startup) start.startup(*a.app);
  a.host = makeHost();
  a.loop = std::make_unique<Loop>(*a.app, *a.host, std::move(start.loop));
  return a;
}

}  // namespace platform
