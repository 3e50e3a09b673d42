#include "platform/frames.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace platform {

void FrameCalls::after(double seconds, std::function<void()> call) {
  // The small allowance keeps 1.5 s at 45 frames despite 1.5 * 30 not being exact in binary.
  const double wanted = std::ceil(seconds * framesPerSecond - 1e-9);
  // Negative or not a number: the next step. Past the last frame a run can count: never.
  const int latest = std::numeric_limits<int>::max() - clock_.frame();
  const int frames = wanted >= 0 ? static_cast<int>(std::min(wanted, static_cast<double>(latest))) : 0;
  pending_.push_back({clock_.frame() + frames, nextOrder_++, std::move(call)});
}

void FrameCalls::cancelAll() {
  pending_.clear();
  ++generation_;
}

void FrameCalls::step() {
  const int frame = clock_.frame();
  // Take out what is due now; calls asked for while these run wait for a later frame.
  std::vector<Pending> due;
  auto firstLater =
      std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.dueFrame > frame; });
  std::move(firstLater, pending_.end(), std::back_inserter(due));
  pending_.erase(firstLater, pending_.end());
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.dueFrame != b.dueFrame ? a.dueFrame < b.dueFrame : a.order < b.order;
  });

  const std::uint64_t generation = generation_;
  for (auto& p : due) {
    if (generation_ != generation) break;  // a call cancelled all the others
    if (p.call) p.call();
  }
}

}  // namespace platform
