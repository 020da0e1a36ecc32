#include "large_files/large_file_scan.hpp"

namespace pelmora::large_files {

Reply scan_large_files_command(uint64_t) { return not_available("scan_large_files"); }

}  // namespace pelmora::large_files
