#include "cleanup/deletion.hpp"

namespace pelmora::cleanup {

Reply delete_files_command(const std::vector<std::string>&) { return not_available("delete_files"); }

}  // namespace pelmora::cleanup
