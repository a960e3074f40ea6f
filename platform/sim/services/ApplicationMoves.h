#pragma once
// The move-to-Applications prompt's side of the simulated Mac: it moves the bundle folder on the
// disk and records each move, with the place the application asked to be relaunched from. The
// host starts the moved application again when it wants to (sim::launchApplicationBundle).

#include <string>
#include <vector>

namespace sim {

class Mac;

struct ApplicationMove {
  std::string from;  // macOS path of the bundle before the move
  std::string to;    // and after; the relaunch is asked for from here
};

class ApplicationMoves {
 public:
  explicit ApplicationMoves(Mac& mac) : mac_(mac) {}

  // Moves the folder `from` to `to`, replacing what is there; false when it cannot.
  bool move(const std::string& from, const std::string& to);
  const std::vector<ApplicationMove>& moves() const { return moves_; }

 private:
  Mac& mac_;
  std::vector<ApplicationMove> moves_;
};

}  // namespace sim
