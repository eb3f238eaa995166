#pragma once
// What a player is told after a key, as a person beside them would say it: in a
// match who moved, which circles were shaded and whose turn it is; in practice
// the circles shaded and the board cleared; anywhere else what appeared.

#include <optional>
#include <string>
#include <vector>

#include "words/said_text.h"

namespace glimtok::session {

// The sentence for the change from `before` to `after`, two moments of the texts
// on show: empty for nothing to tell, nothing while a move is still being drawn
// (its circles shaded, the turn not yet passed).
std::optional<std::string> told(const std::vector<words::SaidText>& before,
                                const std::vector<words::SaidText>& after);

// Tells each change once it is whole, from what was last told.
class MovesTold {
 public:
  // The sentence for the screen now; empty when there is nothing (yet) to tell.
  std::string tell(std::vector<words::SaidText> now);
  // The whole screen was read out: what follows is told from it.
  void read_out(std::vector<words::SaidText> now) { told_ = std::move(now); }

 private:
  std::vector<words::SaidText> told_;
};

}  // namespace glimtok::session
