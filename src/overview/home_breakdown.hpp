#pragma once

#include "app/reply.hpp"

namespace pelmora::overview {

Reply analyze_home_directory_command();

}  // namespace pelmora::overview
