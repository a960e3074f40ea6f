/*
 * Measures simulated time on the host's steady clock from the moment of construction, so changing
 * the host's date does not shift it.
 */
#include "platform/sim/Clock.h"

#include <chrono>
#include <thread>

namespace sim {

namespace {
double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : start_(steadySeconds()) {}

double RealClock::now() const { return steadySeconds() - start_; }

void RealClock::advanceTo(double time) {
  double wait = time - now();
  // A time already past returns at once.
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace sim
