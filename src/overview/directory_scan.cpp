#include "overview/directory_scan.hpp"

namespace pelmora::overview {

Reply scan_directory_command(const std::string&, uint32_t) { return not_available("scan_directory"); }

}  // namespace pelmora::overview
