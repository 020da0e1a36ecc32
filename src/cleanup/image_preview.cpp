#include "cleanup/image_preview.hpp"

namespace pelmora::cleanup {

Reply read_image_base64_command(const std::string&) { return not_available("read_image_base64"); }

}  // namespace pelmora::cleanup
