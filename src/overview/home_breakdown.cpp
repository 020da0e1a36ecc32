#include "overview/home_breakdown.hpp"

namespace pelmora::overview {

Reply analyze_home_directory_command() { return not_available("analyze_home_directory"); }

}  // namespace pelmora::overview
