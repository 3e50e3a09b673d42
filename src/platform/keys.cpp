/*
 * Turns a key phase into its word, "down" or "up".
 */
#include "platform/keys.hpp"

namespace platform {

const char* toString(KeyPhase phase) { return phase == KeyPhase::down ? "down" : "up"; }

}  // namespace platform
