#include "cleanup/reveal.hpp"

namespace pelmora::cleanup {

Reply reveal_in_finder_command(const std::string&) { return not_available("reveal_in_finder"); }

}  // namespace pelmora::cleanup
