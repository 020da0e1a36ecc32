#include "duplicates/duplicate_scan.hpp"

namespace pelmora::duplicates {

Reply scan_duplicate_files_command(uint64_t) { return not_available("scan_duplicate_files"); }

}  // namespace pelmora::duplicates
