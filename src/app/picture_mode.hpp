// --track-picture: the track of a level and seed from above, as SVG or PNG, with a run's path
// and crowd over it when its trace or summary is given.
#pragma once

#include <iosfwd>

#include "app/options.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::app {

// Exit code 0, or 2 with one line on `err`.
int drawTrackPicture(const Options& o, const scenes::Game& game, std::ostream& err);

}  // namespace crowdhop::app
