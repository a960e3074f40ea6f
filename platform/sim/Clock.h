#pragma once
// The simulated Mac's clock: seconds since the Mac was made. It drives the run loop, the media
// clock and the wall-clock date.

namespace sim {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  // Lets time pass until `time` (never backwards): the manual clock jumps, the real one sleeps.
  virtual void advanceTo(double time) = 0;
  void advanceBy(double seconds) { advanceTo(now() + seconds); }
};

// Time moves only when told: the run loop jumps it to the next due item, so delays are exact.
class ManualClock final : public Clock {
 public:
  double now() const override { return now_; }
  void advanceTo(double time) override {
    if (time > now_) now_ = time;
  }

 private:
  double now_ = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double now() const override;
  void advanceTo(double time) override;

 private:
  double start_;
};

}  // namespace sim
