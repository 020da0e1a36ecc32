#include "junk/junk_scan.hpp"

namespace pelmora::junk {

Reply scan_junk_files_command() { return not_available("scan_junk_files"); }

}  // namespace pelmora::junk
